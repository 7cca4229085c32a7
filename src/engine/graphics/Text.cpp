/*
 * Lays text out in a platform text field and paints it into the source bitmap, which the image
 * part then turns into the displayed buffer. Construction runs in two stages: prepare measures the
 * text to get a bitmap for the Image base, then the private constructor paints and assigns the
 * options by name. Later changes store their value in the members, _form or the field and end in
 * updateTextBuffer, which formats, measures, grows the box and repaints. While _richText holds a
 * value, matchStyles derives _text from it and the glyphs carry their own colours; otherwise they
 * are white and the image tint colours them.
 */
#include "engine/graphics/Text.h"

#include <cmath>

#include "engine/FP.h"
#include "engine/IntMath.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/TextField.h"

namespace net::reruveruz::graphics {

std::string Text::s_font = "default";
int32_t Text::s_size = 16;
std::string Text::s_align = "left";
double Text::s_defaultLeading = 0;
bool Text::s_wordWrap = false;
bool Text::s_resizable = true;
const std::string Text::_FONT_DEFAULT_filename = "04B_03__.TTF";

std::vector<int32_t> Text::_styleIndices;
std::vector<bool> Text::_styleMatched;
std::vector<std::shared_ptr<platform::TextFormat>> Text::_styleFormats;
std::vector<int32_t> Text::_styleFrom;
std::vector<int32_t> Text::_styleTo;

// Carries the results of prepare into the private constructor. The Image base needs its bitmap
// before any member of Text exists, and the size of that bitmap is known only once the text has
// been laid out.
struct Text::Setup {
    std::shared_ptr<platform::TextField> field;
    platform::TextFormat form;
    std::string text;
    std::string font;
    int32_t size = 0;
    std::string align;
    double leading = 0;
    bool wordWrap = false;
    bool resizable = true;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<platform::BitmapData> source;
};

namespace {

int32_t ceilInt(double v) { return detail::toInt32(std::ceil(v)); }

// Characters, as the text field counts them (UTF-8 code points).
int32_t characters(const std::string& s) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so "é!", three bytes long, counts
    // as 2. Byte offsets would shift the styled runs after any non-ASCII character.
    int32_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

void Text::ensureDefaultFont() {
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a missing or unreadable file is not tried again for each new
    // text.
    done = true;
    if (platform::Font::isRegistered("default")) return;
    const std::string asset = "fonts/" + _FONT_DEFAULT_filename;
    try {
        if (platform::Assets::exists(asset)) platform::Font::registerFont("default", platform::Assets::path(asset));
    } catch (const platform::Error&) {
        // Without the file, "default" falls back to the system's own font.
    }
}

Text::Setup Text::prepare(const std::string& text, const Dynamic& options, double height) {
    ensureDefaultFont();
    Setup s;
    s.field = std::make_shared<platform::TextField>();
    s.text = text;
    s.font = s_font;
    s.size = s_size;
    s.align = s_align;
    s.leading = s_defaultLeading;
    s.wordWrap = s_wordWrap;
    s.resizable = s_resizable;
    // Zero means not given, for the width and the height alike; the measured size then fills in
    // below. A height field in the options replaces the height argument.
    int32_t w = 0;
    int32_t h = detail::round(height);
    if (options.isNumeric()) {
        // A plain number is the box width; the other settings keep their defaults.
        w = detail::round(options.toDouble());
    } else if (auto o = options.toObject()) {
        if (o->hasProperty("font")) s.font = o->getProperty("font").toStringValue();
        if (o->hasProperty("size")) s.size = o->getProperty("size").toInt();
        if (o->hasProperty("align")) s.align = o->getProperty("align").toStringValue();
        if (o->hasProperty("wordWrap")) s.wordWrap = o->getProperty("wordWrap").toBool();
        if (o->hasProperty("resizable")) s.resizable = o->getProperty("resizable").toBool();
        if (o->hasProperty("width")) w = o->getProperty("width").toInt();
        if (o->hasProperty("height")) h = o->getProperty("height").toInt();
    }
    // Wrapping and format have to be in place before the measurement below, because both affect
    // the size of the text.
    s.field->setEmbedFonts(true);
    s.field->setWordWrap(s.wordWrap);
    s.form.font = s.font;
    s.form.size = s.size;
    s.form.color = 0xFFFFFF;
    s.form.align = s.align;
    // The format gets a whole number, while s.leading keeps the fraction for get_leading.
    s.form.leading = detail::round(s.leading);
    s.field->setDefaultTextFormat(s.form);
    s.field->setText(text);
    // The field still has its initial box here; the "+ 4" is its gutter.
    s.width = w != 0 ? w : detail::round(s.field->textWidth() + 4);
    s.height = h != 0 ? h : detail::round(std::max(s.field->textHeight(), s.field->inkBottom()) + 4);
    s.source = std::make_shared<platform::BitmapData>(s.width, s.height, true, 0);
    return s;
}

Text::Text(const std::string& text, double px, double py, const Dynamic& options, double height)
    : Text(prepare(text, options, height), px, py, options) {}

Text::Text(Setup&& s, double px, double py, const Dynamic& options)
    : Image(s.source), resizable(s.resizable), _field(std::move(s.field)), _width(s.width), _height(s.height),
      _form(std::move(s.form)), _text(std::move(s.text)), _font(std::move(s.font)), _size(s.size),
      _align(std::move(s.align)), _leading(s.leading), _wordWrap(s.wordWrap) {
    // Runs before the options are assigned, so their setters work on a text that is already
    // measured and painted. Options that prepare has read mostly meet an equal value and return at
    // once; others, such as leading or richText, take effect only in the loop below. An x or y
    // among them replaces the arguments.
    updateTextBuffer();
    x = px;
    y = py;
    if (auto o = options.isNumeric() ? nullptr : options.toObject()) {
        for (const std::string& name : o->propertyNames())
            if (!setProperty(name, o->getProperty(name)))
                throw platform::Error("Text has no writable property \"" + name + "\".");
    }
}

Text::~Text() = default;

// The order matters: format first, then measure, grow the box, make room in the bitmap, and only
// then paint. The field's size is changed several times on the way and ends as the box.
void Text::updateTextBuffer() {
    if (!_richText) {
        _form.color = 0xFFFFFF;
        _field->setTextFormat(_form);
    } else {
        // Unstyled parts of rich text take the text's own colour here, since the tint carries only
        // alpha in this mode. matchStyles then applies _form to the whole text before the styles.
        _form.color = static_cast<uint32_t>(_color);
        matchStyles();
    }
    // Measured first at the box width, where wrapping takes place. The field is then narrowed to
    // the result, rounded up, and the height is read at that width: 36.3 plus 4 gives 41.
    _field->setWidth(_width);
    _textWidth = ceilInt(_field->textWidth() + 4);
    _field->setWidth(_textWidth);
    // Tall enough for the last line's descenders as well as its box.
    _textHeight = ceilInt(std::max(_field->textHeight(), _field->inkBottom()) + 4);
    _field->setHeight(_textHeight);
    // Without resizable the box stays as set, even when the text is larger.
    if (resizable && (_textWidth > _width || _textHeight > _height)) {
        _width = std::max(_width, _textWidth);
        _height = std::max(_height, _textHeight);
    }
    if (_source->width() < _width || _source->height() < _height) {
        // Each side takes the larger of box and old bitmap: a box of 120 by 20 over a bitmap of
        // 100 by 30 gives 120 by 30. The clip rectangle and the buffer depend on the bitmap's
        // size, so they are renewed with it.
        _source = std::make_shared<platform::BitmapData>(std::max(_width, _source->width()),
                                                         std::max(_height, _source->height()), true, 0);
        _sourceRect = std::make_shared<platform::Rectangle>(_source->rect());
        createBuffer();
    } else {
        // The bitmap is reused, and the old glyphs would show through the new ones if they were
        // not cleared.
        _source->fillRect(*_sourceRect, 0);
    }
    // Back from the measured width to the box, so that centred and right-aligned lines are placed
    // within the box.
    _field->setWidth(_width);
    _field->setHeight(_height);

    // A line that starts on a fractional pixel would be painted blurred;
    // such texts are painted a line at a time, each shifted onto whole pixels.
    const int lines = _field->numLines();
    bool byLine = false;
    for (int i = 0; i < lines; ++i) {
        // A line starting at 12.5 has a fraction of 0.5 and switches to painting by line; one at
        // 12.05 is close enough to a whole pixel. A single such line is enough to decide for the
        // whole text.
        double frac = std::fmod(_field->getLineMetrics(i).x, 1.0);
        if (frac > 0.1 && frac < 0.9) {
            byLine = true;
            break;
        }
    }
    if (!byLine) {
        _source->draw(*_field, nullptr, nullptr, "", nullptr, true);
    } else {
        // Starts below the upper half of the gutter; each line's height then moves the strip down.
        double top = 2.0;
        for (int i = 0; i < lines; ++i) {
            platform::TextLineMetrics m = _field->getLineMetrics(i);
            // A line at 12.5 is shifted by −0.5 and lands on 12. Each pass draws the whole field,
            // and the clip rectangle lets only this line's strip through, so the other lines can
            // have shifts of their own.
            _field->setX(-std::fmod(m.x, 1.0));
            // The last line keeps what reaches below its box.
            FP::rect.setTo(0, top, _width, i + 1 == lines ? _height - top : m.height);
            _source->draw(*_field, &_field->transformMatrix(), nullptr, "", &FP::rect, true);
            top += m.height;
        }
    }
    // The glyphs are only in the source so far; this brings them to the displayed buffer.
    updateBuffer(true);
}

// Needs _richText to hold a value and _form to be up to date; updateTextBuffer sees to both. The
// markup is split at each "<", so every fragment after the first begins with a possible tag. With
// a style hot, "a<hot>b</hot>c" splits into "a", "hot>b" and "/hot>c". Stripping the tags leaves
// "a", "b", "c" and a run from fragment 1 up to fragment 2, which covers characters 1 to 2 of
// "abc".
void Text::matchStyles() {
    const std::string& rich = *_richText;
    std::vector<std::string> fragments;
    size_t start = 0;
    for (size_t p; (p = rich.find('<', start)) != std::string::npos; start = p + 1)
        fragments.push_back(rich.substr(start, p - start));
    fragments.push_back(rich.substr(start));
    const size_t n = fragments.size();

    _styleIndices = {};
    _styleMatched = std::vector<bool>(n, false);
    _styleFormats = {};
    _styleFrom = {};
    _styleTo = {};

    for (size_t i = 1; i < n; ++i) {
        // Its closing tag was already taken by an earlier opening one, and what remains is plain
        // text.
        if (_styleMatched[i]) continue;
        size_t p = fragments[i].find('>');
        auto style = p != std::string::npos && p > 0 ? _styles.find(fragments[i].substr(0, p)) : _styles.end();
        if (style == _styles.end()) {
            // Not a known tag, so the "<" lost in the split goes back to the end of the fragment
            // before it: "1<2" stays "1<2". An empty name and a closing tag without its opening
            // one end up here too.
            fragments[i - 1] += "<";
            continue;
        }
        fragments[i].erase(0, p + 1);
        const std::string closing = "/" + style->first + ">";
        // With no closing tag the run goes on to the end of the text.
        size_t j = n;
        // The first free closing tag of the same name ends the run. Tags of other names are not
        // looked at, so runs may nest or cross.
        for (size_t k = i + 1; k < n; ++k) {
            if (fragments[k].compare(0, closing.size(), closing) == 0) {
                fragments[k].erase(0, closing.size());
                _styleMatched[k] = true;
                j = k;
                break;
            }
        }
        _styleFormats.push_back(style->second);
        _styleFrom.push_back(static_cast<int32_t>(i));
        _styleTo.push_back(static_cast<int32_t>(j));
    }

    // Entry k is the number of characters before fragment k, and one extra entry holds the full
    // length. A run without a closing tag ends at fragment n and reads that extra entry.
    _styleIndices.push_back(0);
    for (size_t k = 0; k < n; ++k) _styleIndices.push_back(_styleIndices[k] + characters(fragments[k]));

    _text.clear();
    for (const std::string& f : fragments) _text += f;
    _field->setText(_text);
    // The base format goes on first, because applied after the runs it would cover them. The runs
    // follow in the order of their opening tags, so an inner style is laid over the outer one.
    _field->setTextFormat(_form);
    for (size_t r = 0; r < _styleFormats.size(); ++r) {
        int32_t from = _styleIndices[static_cast<size_t>(_styleFrom[r])];
        int32_t to = _styleIndices[static_cast<size_t>(_styleTo[r])];
        // A pair of tags with nothing between them gives an empty run, which is skipped.
        if (from != to && _styleFormats[r]) _field->setTextFormat(*_styleFormats[r], from, to);
    }
}

void Text::setStyle(const std::string& name, std::shared_ptr<platform::TextFormat> format) {
    _styles[name] = std::move(format);
    // Plain text uses no styles and needs no repaint. Editing a registered format directly
    // repaints nothing; the change shows at the next parse.
    if (_richText) updateTextBuffer();
}

void Text::setStyle(const std::string& name, Object& params) {
    auto f = std::make_shared<platform::TextFormat>();
    for (const std::string& key : params.propertyNames()) {
        Dynamic v = params.getProperty(key);
        // A null value leaves the property unset in the format, the same as not naming it.
        bool null = v.isNull();
        if (key == "align") f->align = null ? std::nullopt : std::optional(v.toStringValue());
        else if (key == "blockIndent") f->blockIndent = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "bold") f->bold = null ? std::nullopt : std::optional(v.toBool());
        else if (key == "bullet") f->bullet = null ? std::nullopt : std::optional(v.toBool());
        else if (key == "color")
            f->color = null ? std::nullopt : std::optional(static_cast<uint32_t>(v.toInt()));
        else if (key == "font") f->font = null ? std::nullopt : std::optional(v.toStringValue());
        else if (key == "indent") f->indent = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "italic") f->italic = null ? std::nullopt : std::optional(v.toBool());
        else if (key == "kerning") f->kerning = null ? std::nullopt : std::optional(v.toBool());
        else if (key == "leading") f->leading = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "leftMargin") f->leftMargin = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "letterSpacing") f->letterSpacing = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "rightMargin") f->rightMargin = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "size") f->size = null ? std::nullopt : std::optional(v.toDouble());
        else if (key == "tabStops") {
            // A record holds no lists: only "none" can be said here.
            if (!null) throw platform::Error("\"tabStops\" needs a list of positions");
            f->tabStops = std::nullopt;
        } else if (key == "target") f->target = null ? std::nullopt : std::optional(v.toStringValue());
        else if (key == "underline") f->underline = null ? std::nullopt : std::optional(v.toBool());
        else if (key == "url") f->url = null ? std::nullopt : std::optional(v.toStringValue());
        else throw platform::Error("\"" + key + "\" is not a TextFormat property");
    }
    // Reached only when every key was accepted, so an error above leaves an earlier style of this
    // name in place.
    setStyle(name, std::move(f));
}

void Text::updateColorTransform() {
    if (!_richText) {
        Image::updateColorTransform();
        return;
    }
    if (_alpha == 1) {
        _tint = nullptr;
    } else {
        _tint = &_colorTransform;
        // _colorTransform may still hold the colour of a plain text, which would tint the styled
        // glyphs a second time, so everything except alpha is neutral.
        _tint->redMultiplier = _tint->greenMultiplier = _tint->blueMultiplier = 1;
        _tint->redOffset = _tint->greenOffset = _tint->blueOffset = 0;
        _tint->alphaMultiplier = _alpha;
    }
    // Only the alpha changed: the painted glyphs can stay.
    if (_form.color && *_form.color == static_cast<uint32_t>(_color)) updateBuffer(true);
    else updateTextBuffer();
}

// Uses the box, not the measured text or the bitmap, which can be larger than the box after it was
// made smaller.
void Text::centerOrigin() {
    originX = _width * 0.5;
    originY = _height * 0.5;
}

int32_t Text::set_width(int32_t value) {
    if (value == _width) return value;
    // A resizable text may grow straight back: set to 50 with a measured width of 84, the box ends
    // at 84 although 50 is returned.
    _width = value;
    updateTextBuffer();
    return value;
}

int32_t Text::set_height(int32_t value) {
    if (value == _height) return value;
    _height = value;
    updateTextBuffer();
    return value;
}

std::string Text::set_text(std::string value) {
    // Rich text goes on even when the displayed text is equal, because the markup still has to be
    // dropped.
    if (value == _text && !_richText) return value;
    _text = value;
    _field->setText(value);
    if (_richText) {
        // Cleared before the tint is rebuilt and the text repainted: updateTextBuffer would
        // otherwise parse the old markup and overwrite the new text. The image tint has to return
        // because plain glyphs are painted white.
        _richText = std::nullopt;
        Image::updateColorTransform();
    }
    updateTextBuffer();
    return value;
}

std::optional<std::string> Text::set_richText(std::optional<std::string> value) {
    if (value == _richText) return value;
    std::optional<std::string> old = _richText;
    _richText = value;
    if (!old && value) {
        // No 24-bit colour equals this, so the repaint below always runs.
        _form.color = 0xFFFFFFFF;
        updateColorTransform();
    } else if (old && !value) {
        // _text keeps the last text without its tags, so the same words stay on show, now unstyled
        // and coloured by the tint.
        Image::updateColorTransform();
        updateTextBuffer();
    } else {
        updateTextBuffer();
    }
    return value;
}

std::string Text::set_font(std::string value) {
    if (value == _font) return value;
    _font = value;
    // The value is kept twice: _font answers the getter, while _form is what updateTextBuffer
    // applies to the field. Size, alignment and leading work the same way, and both copies must
    // change before the repaint.
    _form.font = value;
    updateTextBuffer();
    return value;
}

int32_t Text::set_size(int32_t value) {
    if (value == _size) return value;
    _size = value;
    _form.size = value;
    updateTextBuffer();
    return value;
}

std::string Text::set_align(std::string value) {
    if (value == _align) return value;
    _align = value;
    _form.align = value;
    updateTextBuffer();
    return value;
}

double Text::set_leading(double value) {
    if (value == _leading) return value; // a NaN never equals, so it always applies
    _leading = value;
    _form.leading = detail::toInt32(value);
    updateTextBuffer();
    return value;
}

bool Text::set_wordWrap(bool value) {
    if (value == _wordWrap) return value;
    _wordWrap = value;
    // Wrapping is a setting of the field and not part of _form, so the repaint would not pick it
    // up from there.
    _field->setWordWrap(value);
    updateTextBuffer();
    return value;
}

const PropertyTable& Text::properties() const { return classProperties(); }

const PropertyTable& Text::classProperties() {
    // The names listed here and in the image's table are what the constructor's options can
    // address. textWidth and textHeight are results of the layout and can only be read.
    static const PropertyTable table = PropertyTable(&Image::classProperties())
                                           .field("resizable", &Text::resizable)
                                           .property<Text>("text", &Text::get_text, &Text::set_text)
                                           .property<Text>("richText", &Text::get_richText, &Text::set_richText)
                                           .property<Text>("font", &Text::get_font, &Text::set_font)
                                           .property<Text>("size", &Text::get_size, &Text::set_size)
                                           .property<Text>("align", &Text::get_align, &Text::set_align)
                                           .property<Text>("leading", &Text::get_leading, &Text::set_leading)
                                           .property<Text>("wordWrap", &Text::get_wordWrap, &Text::set_wordWrap)
                                           .readOnly<Text>("textWidth", &Text::get_textWidth)
                                           .readOnly<Text>("textHeight", &Text::get_textHeight);
    return table;
}

} // namespace net::reruveruz::graphics
