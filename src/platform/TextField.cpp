/*
 * Keeps a box of formatted text and turns it into lines and pictures with Pango and cairo. The
 * text is UTF-8, with one TextFormat per code point beside it, so the setters must keep both in
 * step. Setters end in changed(), which advances the counters that outdate the stored layout and
 * picture and then fits the box if it sizes itself. layout() measures the lines again when its key
 * no longer matches, and both the measuring getters and paintText() read that one result.
 * renderContent() and layOver() reach paintText() through a cached picture.
 */
#include "platform/TextField.h"

#include "platform/Font.h"

#include <algorithm>
#include <cmath>

#include "platform/detail/KeyHash.h"
#include "platform/detail/Paint.h"
#include "platform/detail/Text.h"

namespace platform {

namespace {

// The format every character starts from before the field's own defaults.
TextFormat baseFormat() {
    TextFormat f;
    f.font = "Times New Roman";
    f.size = 12;
    f.color = 0x000000;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.align = "left";
    f.leftMargin = 0;
    f.rightMargin = 0;
    f.indent = 0;
    f.blockIndent = 0;
    f.leading = 0;
    f.letterSpacing = 0;
    f.kerning = false;
    f.bullet = false;
    f.url = "";
    f.target = "";
    return f;
}

// Byte offset of every code point of a UTF-8 text, plus the end.
std::vector<int> charOffsets(const std::string& s) {
    std::vector<int> o;
    // Bytes of the form 10xxxxxx continue a character and are skipped. "aéb" is 61 C3 A9 62 and
    // gives 0, 1, 3, 4; an empty text gives just 0. The number of characters is therefore the size
    // less one.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) o.push_back(int(i));
    o.push_back(int(s.size()));
    return o;
}

// The text with invalid UTF-8 bytes replaced, so pango accepts it.
std::string validUtf8(const std::string& s) {
    const char* end = nullptr;
    // With a length given, GLib counts a zero byte as invalid too, so none is left to end the text
    // early where it is read as a C string.
    if (g_utf8_validate(s.data(), gssize(s.size()), &end)) return s;
    gchar* fixed = g_utf8_make_valid(s.data(), gssize(s.size()));
    std::string r(fixed);
    g_free(fixed);
    return r;
}

// The composed syllables come first, then the blocks of single letters (jamo), so Korean text
// stored in decomposed form counts too. Both ends of a range belong to it.
bool isHangul(gunichar c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// Korean is written with spaces between words and breaks only there, never
// between the syllables of a word (as `word-break: keep-all` does in a
// browser). Every run of text between spaces that holds Hangul is kept whole;
// Japanese and Chinese still break between characters.
void keepKoreanWordsWhole(PangoAttrList* list, const std::string& text) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* word = nullptr;
    bool korean = false;
    // The loop takes one more turn at the end of the text, with c as 0, so that a last word with
    // no space after it is closed by the same branch. The end itself is not decoded.
    for (const char* p = begin;; p = g_utf8_next_char(p)) {
        const bool atEnd = p >= end;
        const gunichar c = atEnd ? 0 : g_utf8_get_char(p);
        if (atEnd || g_unichar_isspace(c)) {
            if (word && korean) {
                // Pango counts in bytes and leaves the end index out: in "가 ab" the first word
                // covers 0 to 3, and "ab" gets no attribute. The list takes ownership of the
                // attribute.
                PangoAttribute* a = pango_attr_allow_breaks_new(FALSE);
                a->start_index = guint(word - begin);
                a->end_index = guint(p - begin);
                pango_attr_list_insert(list, a);
            }
            word = nullptr;
            korean = false;
            if (atEnd) break;
        } else {
            if (!word) word = p;
            korean = korean || isHangul(c);
        }
    }
}

// Needs one more offset than there are formats, since the end of the last run is looked up as
// well. The colours come out already transformed, so a different transform needs a new list. The
// caller owns the list and must unref it.
PangoAttrList* attributesFor(const std::string& text, const std::vector<TextFormat>& formats,
                             const std::vector<int>& offsets, const ColorTransform& ct) {
    PangoAttrList* list = pango_attr_list_new();
    keepKoreanWordsWhole(list, text);
    size_t n = formats.size();
    size_t i = 0;
    while (i < n) {
        // Neighbours with equal formats share one set of attributes. Formats A, A, B over "aéb"
        // (offsets 0, 1, 3, 4) give the byte runs 0 to 3 and 3 to 4.
        size_t j = i + 1;
        while (j < n && formats[j] == formats[i]) ++j;
        const TextFormat& f = formats[i];
        guint start = guint(offsets[i]), end = guint(offsets[j]);
        auto add = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(list, a);
        };
        const std::string name = f.font.value_or("_sans");
        detail::FontFace face = detail::faceFor(name);
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, detail::familiesFor(name).c_str());
        const double size = std::max(1.0, f.size.value_or(12));
        // An absolute size is in the drawing's own units, not in points, so the resolution of the
        // screen does not change it.
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        // Bold in the format wins over the weight of the face; without it the face keeps its own
        // weight. Italic below works the same way.
        pango_font_description_set_weight(d, f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PangoWeight(face.weight));
        // The face's line height is a multiple of the size: 1.2 at size 20 gives lines of 24
        // units. At zero or less the font's own height stands.
        if (face.lineHeight > 0) add(pango_attr_line_height_new_absolute(int(std::lround(size * face.lineHeight * PANGO_SCALE))));
        pango_font_description_set_style(d, f.italic.value_or(false) ? PANGO_STYLE_ITALIC : face.style);
        // The attribute takes a copy of the description, which is why it can be freed right after.
        add(pango_attr_font_desc_new(d));
        pango_font_description_free(d);
        uint32_t argb = ct.apply(0xFF000000u | (f.color.value_or(0) & 0xFFFFFF));
        // Pango colours have 16 bits a channel. Multiplying by 257 repeats the byte, so 255
        // becomes 65535 and 0x80 becomes 0x8080.
        add(pango_attr_foreground_new(guint16(((argb >> 16) & 0xFF) * 257), guint16(((argb >> 8) & 0xFF) * 257),
                                      guint16((argb & 0xFF) * 257)));
        if ((argb >> 24) != 255) add(pango_attr_foreground_alpha_new(guint16((argb >> 24) * 257)));
        if (double ls = f.letterSpacing.value_or(0); ls != 0) add(pango_attr_letter_spacing_new(int(ls * PANGO_SCALE)));
        if (f.underline.value_or(false)) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        // Just an explicit false turns kerning off; an unset value leaves Pango's default.
        if (f.kerning && !*f.kerning) add(pango_attr_font_features_new("kern 0"));
        i = j;
    }
    return list;
}

} // namespace

namespace {
// One counter for all fields, starting at 1: two fields, or two states of one field, do not share
// a number, so contentKey() can tell them apart.
uint64_t nextTextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}
} // namespace

TextField::TextField() : defaultFormat_(baseFormat()), serial_(nextTextSerial()) {}

// Defined here because the unique_ptr members need TextLayout and PictureCache to be complete
// types when they are destroyed.
TextField::~TextField() = default;

// 0 stands for a box without area, for which renderContent() draws nothing. Otherwise the key
// moves with every change to the field and with the set of fonts.
uint64_t TextField::contentKey() const {
    if (boxWidth_ <= 0 || boxHeight_ <= 0) return 0;
    return detail::KeyHash().add(serial_).add(detail::fontGeneration()).value();
}

// Pass false when the change leaves the lines where they are, such as a colour of the box. The
// layout version must advance before applyAutoSize(), which would otherwise measure the old lines.
void TextField::changed(bool relayout) {
    ++version_;
    serial_ = nextTextSerial();
    if (relayout) ++layoutVersion_;
    invalidate();
    if (autoSize_ != AUTO_SIZE_NONE) applyAutoSize();
}

void TextField::setText(const std::string& value) {
    std::string v = validUtf8(value);
    // The same text is still set again if some character has a format of its own, because setting
    // the text puts every character back to the default format.
    if (v == text_ && std::all_of(formats_.begin(), formats_.end(), [&](const TextFormat& f) { return f == defaultFormat_; }))
        return;
    text_ = std::move(v);
    formats_.assign(charOffsets(text_).size() - 1, defaultFormat_);
    changed();
}

// New characters take the format of the last one present. Each piece is checked by itself, so a
// character whose bytes are split over two calls ends up as replacement characters.
void TextField::appendText(const std::string& value) {
    std::string v = validUtf8(value);
    text_ += v;
    formats_.resize(charOffsets(text_).size() - 1, formats_.empty() ? defaultFormat_ : formats_.back());
    changed();
}

// Characters already present keep their formats. The next setText(), or an appendText() to an
// empty field, uses the new default.
void TextField::setDefaultTextFormat(const TextFormat& format) {
    defaultFormat_.merge(format);
}

void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
    int n = length();
    if (n == 0) return;
    int b = beginIndex, e = endIndex;
    // Indexes count code points and the end is left out. With 5 characters, a negative begin means
    // 0 to 5, (2, -1) means 2 to 3, and (3, 99) means 3 to 5.
    if (b < 0) {
        b = 0;
        e = n;
    } else if (e < 0) {
        e = b + 1;
    }
    // The begin is clamped first because it is the lower bound for the end: (4, 2) becomes the
    // empty range 4 to 4 instead of a reversed one.
    b = std::clamp(b, 0, n);
    e = std::clamp(e, b, n);
    for (int i = b; i < e; ++i) formats_[size_t(i)].merge(format);
    changed();
}

// Gives what the characters of the range have in common: sizes 12, 12, 20 leave the size unset. An
// empty field answers with its default format.
TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
    int n = length();
    if (n == 0) return defaultFormat_;
    int b = beginIndex < 0 ? 0 : std::min(beginIndex, n - 1);
    // The range holds at least one character even when the begin lies past the end: asking for 9
    // in a text of 5 reads the last one.
    int e = beginIndex < 0 ? n : (endIndex < 0 ? b + 1 : std::clamp(endIndex, b + 1, n));
    TextFormat r = formats_[size_t(b)];
    auto keep = [](auto& mine, const auto& other) {
        // Once unset, a property stays unset, since a later value differs from it and another
        // unset one changes nothing.
        if (mine != other) mine.reset();
    };
    for (int i = b + 1; i < e; ++i) {
        const TextFormat& f = formats_[size_t(i)];
        keep(r.font, f.font);
        keep(r.size, f.size);
        keep(r.color, f.color);
        keep(r.bold, f.bold);
        keep(r.italic, f.italic);
        keep(r.underline, f.underline);
        keep(r.url, f.url);
        keep(r.target, f.target);
        keep(r.align, f.align);
        keep(r.leftMargin, f.leftMargin);
        keep(r.rightMargin, f.rightMargin);
        keep(r.indent, f.indent);
        keep(r.blockIndent, f.blockIndent);
        keep(r.leading, f.leading);
        keep(r.letterSpacing, f.letterSpacing);
        keep(r.kerning, f.kerning);
        keep(r.bullet, f.bullet);
        keep(r.tabStops, f.tabStops);
    }
    return r;
}

uint32_t TextField::textColor() const {
    return (formats_.empty() ? defaultFormat_.color : formats_.front().color).value_or(0);
}

// The default changes along with the characters, so text set later keeps this colour.
void TextField::setTextColor(uint32_t rgb) {
    defaultFormat_.color = rgb;
    for (auto& f : formats_) f.color = rgb;
    changed();
}

void TextField::setWordWrap(bool value) {
    if (wordWrap_ == value) return;
    wordWrap_ = value;
    changed();
}

void TextField::setAutoSize(const std::string& value) {
    autoSize_ = value;
    changed();
}

void TextField::setBackground(bool value) {
    background_ = value;
    changed(false);
}
void TextField::setBackgroundColor(uint32_t rgb) {
    // The top byte is cleared because paintText() puts full opacity there before it applies the
    // colour transform.
    backgroundColor_ = rgb & 0xFFFFFF;
    changed(false);
}
void TextField::setBorder(bool value) {
    border_ = value;
    changed(false);
}
void TextField::setBorderColor(uint32_t rgb) {
    borderColor_ = rgb & 0xFFFFFF;
    changed(false);
}

// The scale's sign is dropped, so a mirrored field still reports a positive width.
double TextField::width() const { return boxWidth_ * std::abs(scaleX()); }
double TextField::height() const { return boxHeight_ * std::abs(scaleY()); }

void TextField::setWidth(double value) {
    double w = std::max(0.0, value);
    if (w == boxWidth_) return;
    boxWidth_ = w;
    // The width moves line breaks just when the text wraps. Alignment needs no new layout, as
    // getLineMetrics() reads the box width each time.
    changed(wordWrap_);
}

void TextField::setHeight(double value) {
    double h = std::max(0.0, value);
    if (h == boxHeight_) return;
    boxHeight_ = h;
    changed(false);
}

// The 4 is the gap of 2 units on each side of the text. When the text wraps, the given width stays
// and the height alone follows the text.
void TextField::applyAutoSize() {
    const detail::TextLayout& l = layout();
    double w = wordWrap_ ? boxWidth_ : l.textWidth + 4;
    double h = l.textHeight + 4;
    if (!wordWrap_ && w != boxWidth_) {
        // The old width is needed here, so the box is resized afterwards. A box of 100 at x 10
        // that shrinks to 60 moves to 30 when centred and to 50 when right-aligned; otherwise it
        // stays at 10.
        if (autoSize_ == AUTO_SIZE_CENTER) setX(x() + (boxWidth_ - w) / 2);
        else if (autoSize_ == AUTO_SIZE_RIGHT) setX(x() + boxWidth_ - w);
        boxWidth_ = w;
    }
    boxHeight_ = h;
    // The box may have a new size since changed() advanced these. The layout version stays,
    // because a width that changes here belongs to text that does not wrap.
    ++version_;
    serial_ = nextTextSerial();
}

namespace {

// The code point that starts at `s[at]` (U+FFFD where the bytes are no
// UTF-8).
uint32_t codePointAt(const std::string& s, size_t at) {
    // Past the end this reads 0, which is no continuation byte, so a character cut short comes out
    // as U+FFFD.
    const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    // The longer the sequence, the fewer bits its first byte holds: 5, 4 or 3. E2 82 AC starts
    // with 2, becomes 0x82 and ends as 0x20AC.
    uint32_t c = lead & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        const unsigned b = byte(at + size_t(k));
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
    }
    return c;
}

} // namespace

void TextField::readFontsFor(const std::vector<int>& offsets) const {
    if (!detail::laterFacesWaiting()) return;
    // Named because fontOf returns a reference; a temporary string made inside it would be gone
    // before readFacesFor() gets it.
    const std::string fallback = "_sans";
    const auto fontOf = [&](size_t i) -> const std::string& {
        const TextFormat& f = i < formats_.size() ? formats_[i] : defaultFormat_;
        return f.font ? *f.font : fallback;
    };
    // An empty field measures a line of its font.
    if (offsets.size() < 2) detail::readFacesFor(fontOf(0), ' ');
    // Ends early once no face is waiting. The last offset is the end of the text, not a character.
    for (size_t i = 0; i + 1 < offsets.size() && detail::laterFacesWaiting(); ++i) {
        const uint32_t c = codePointAt(text_, size_t(offsets[i]));
        // Line breaks and tabs are laid out, not drawn.
        if (c == '\n' || c == '\r' || c == '\t') continue;
        detail::readFacesFor(fontOf(i), c);
    }
}

const detail::TextLayout& TextField::layout() const {
    if (!layout_) layout_ = std::make_unique<detail::TextLayout>();
    detail::TextLayout& l = *layout_;
    // Fonts registered or a language chosen since move the lines too.
    uint64_t key = layoutVersion_ ^ (detail::fontGeneration() << 40);
    // The font generation sits from bit 40 up, apart from the layout version as long as that stays
    // below 2 to the 40th.
    if (l.layout && l.builtFor == key) return l;
    // The Pango layout is made once and used again, so what an earlier text set on it has to be
    // set anew or taken back below.
    if (!l.layout) l.layout = pango_layout_new(detail::textContext());
    l.builtFor = key;

    // Alignment, margins, indent and leading come from the first character and hold for the whole
    // field.
    const TextFormat& first = formats_.empty() ? defaultFormat_ : formats_.front();
    std::vector<int> offsets = charOffsets(text_);
    readFontsFor(offsets);
    pango_layout_set_text(l.layout, text_.c_str(), int(text_.size()));
    std::vector<TextFormat> formats = formats_;
    PangoAttrList* attrs;
    if (formats.empty()) {
        // An empty field still measures one line of its default font.
        attrs = attributesFor(text_, {defaultFormat_}, {0, 0}, ColorTransform());
    } else {
        attrs = attributesFor(text_, formats, offsets, ColorTransform());
    }
    // The layout keeps its own reference to the list, so ours is given up.
    pango_layout_set_attributes(l.layout, attrs);
    pango_attr_list_unref(attrs);
    if (formats_.empty()) {
        // Font of an empty layout comes from the context's description.
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, detail::familiesFor(defaultFormat_.font.value_or("_sans")).c_str());
        pango_font_description_set_absolute_size(d, std::max(1.0, defaultFormat_.size.value_or(12)) * PANGO_SCALE);
        pango_layout_set_font_description(l.layout, d);
        pango_font_description_free(d);
    } else {
        // Takes back the description set while the field was empty.
        pango_layout_set_font_description(l.layout, nullptr);
    }

    const std::string align = first.align.value_or("left");
    l.alignFactor = align == "center" ? 0.5 : align == "right" ? 1.0 : 0.0;
    l.leftMargin = first.leftMargin.value_or(0) + first.blockIndent.value_or(0);
    l.rightMargin = first.rightMargin.value_or(0);
    l.indent = first.indent.value_or(0);
    // Pango aligns within a width, and text that does not wrap has none. The lines are therefore
    // laid out from the left, and getLineMetrics() shifts them by alignFactor.
    pango_layout_set_alignment(l.layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(l.layout, align == "justify" && wordWrap_);
    pango_layout_set_indent(l.layout, int(l.indent * PANGO_SCALE));
    double leading = first.leading.value_or(0);
    pango_layout_set_spacing(l.layout, int(leading * PANGO_SCALE));
    if (wordWrap_) {
        double avail = boxWidth_ - 4 - l.leftMargin - l.rightMargin;
        // At least 1, because -1 would mean no wrapping at all: a box of 10 with margins of 10
        // leaves -4.
        pango_layout_set_width(l.layout, std::max(1, int(avail * PANGO_SCALE)));
        pango_layout_set_wrap(l.layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(l.layout, -1);
    }

    l.lines.clear();
    l.textWidth = 0;
    PangoLayoutIter* it = pango_layout_get_iter(l.layout);
    // Even an empty text has one line, so the body runs before the first test.
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int baseline = pango_layout_iter_get_baseline(it);
        detail::TextLayout::Line ln;
        ln.logicalX = double(logical.x) / PANGO_SCALE;
        ln.width = double(logical.width) / PANGO_SCALE;
        ln.top = double(logical.y) / PANGO_SCALE;
        ln.height = double(logical.height) / PANGO_SCALE;
        ln.ascent = double(baseline - logical.y) / PANGO_SCALE;
        ln.descent = ln.height - ln.ascent;
        ln.leading = leading;
        int byte = line->start_index;
        // Pango gives the start in bytes; its place among the sorted offsets is the character
        // index. In "é\nb" (offsets 0, 2, 3, 4) the second line starts at byte 3, which is
        // character 2.
        ln.startChar = int(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
        l.textWidth = std::max(l.textWidth, ln.width + ln.logicalX);
        l.lines.push_back(ln);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    PangoRectangle ink, ext;
    pango_layout_get_extents(l.layout, &ink, &ext);
    l.textHeight = double(ext.height) / PANGO_SCALE;
    l.inkBottom = double(ink.y + ink.height - ext.y) / PANGO_SCALE;
    // The height stays that of one line, so an empty field does not collapse.
    if (text_.empty()) l.textWidth = 0;
    return l;
}

double TextField::textWidth() const { return layout().textWidth; }
double TextField::textHeight() const { return layout().textHeight; }
double TextField::inkBottom() const { return text_.empty() ? 0 : layout().inkBottom; }
int TextField::numLines() const { return int(layout().lines.size()); }

int TextField::missingGlyphs() const {
    return text_.empty() ? 0 : pango_layout_get_unknown_glyphs_count(layout().layout);
}

TextLineMetrics TextField::getLineMetrics(int lineIndex) const {
    const detail::TextLayout& l = layout();
    if (lineIndex < 0 || lineIndex >= int(l.lines.size())) return {};
    const auto& ln = l.lines[size_t(lineIndex)];
    TextLineMetrics m;
    double avail = boxWidth_ - 4 - l.leftMargin - l.rightMargin;
    // The alignment factor is the share of the spare room that goes to the left. A line of 100 in
    // a box of 204 without margins has 100 to spare: x is 2, 52 or 102 for left, centre and right.
    // A line wider than the box has a negative share and hangs over to the left.
    m.x = 2 + l.leftMargin + ln.logicalX + (avail - ln.width - ln.logicalX) * l.alignFactor;
    m.width = ln.width;
    // Leading lies between lines, so the last one has none in its height.
    m.height = ln.height + (lineIndex + 1 < int(l.lines.size()) ? ln.leading : 0);
    m.ascent = ln.ascent;
    m.descent = ln.descent;
    m.leading = ln.leading;
    return m;
}

// Counts in code points, and gives -1 for a line that does not exist.
int TextField::getLineOffset(int lineIndex) const {
    const detail::TextLayout& l = layout();
    if (lineIndex < 0 || lineIndex >= int(l.lines.size())) return -1;
    return l.lines[size_t(lineIndex)].startChar;
}

Rectangle TextField::contentBounds(bool) const { return {0, 0, boxWidth_, boxHeight_}; }

// The whole box is hit, not just the glyphs; its right and bottom edges lie outside.
bool TextField::contentHit(double localX, double localY, bool) const {
    return localX >= 0 && localY >= 0 && localX < boxWidth_ && localY < boxHeight_;
}

// Built on version_, which also advances for the background and border that leave the layout
// alone.
uint64_t TextField::pictureVersion() const { return version_ ^ (detail::fontGeneration() << 40); }

void TextField::renderContent(detail::RenderState& st) const {
    if (boxWidth_ <= 0 || boxHeight_ <= 0) return;
    if (!cache_) cache_ = std::make_unique<detail::PictureCache>();
    detail::paintCached(st, cache_.get(), this, pictureVersion(), Rectangle(0, 0, boxWidth_, boxHeight_),
                        [&](cairo_t* cr, const Matrix& m, const ColorTransform& ct) { paintText(cr, m, ct); });
}

bool TextField::laysOver(const Matrix& toPixels, const ColorTransform& ct) const {
    // layOver() takes a single alpha and no colour transform, so a transform that does more than
    // fade is refused here.
    return boxWidth_ > 0 && boxHeight_ > 0 && ct.isAlphaOnly() && std::isfinite(toPixels.tx) &&
           std::isfinite(toPixels.ty);
}

bool TextField::layOver(const Matrix& toPixels, double alpha, cairo_surface_t* frame,
                        const std::vector<detail::PixelRect>& areas) const {
    if (boxWidth_ <= 0 || boxHeight_ <= 0) return false;
    if (!cache_) cache_ = std::make_unique<detail::PictureCache>();
    double own = 1, x = 0, y = 0;
    // The picture is made with untransformed colours, and the alpha is applied when it is laid
    // over the frame. False means that overAreas() was not called. Writing the test as !(own >= 1)
    // also turns down a value that is not a number.
    if (!detail::cachedPicture(
            toPixels, ColorTransform(), cache_.get(), this, pictureVersion(), Rectangle(0, 0, boxWidth_, boxHeight_),
            [&](cairo_t* cr, const Matrix& m, const ColorTransform& ct) { paintText(cr, m, ct); },
            [](cairo_surface_t*, const Matrix&, const ColorTransform&) { return false; }, own, x, y) ||
        !(own >= 1) || cairo_image_surface_get_format(cache_->surface) != CAIRO_FORMAT_ARGB32)
        return false;
    detail::overAreas(frame, cache_->surface, int(x), int(y), areas, alpha);
    return true;
}

void TextField::paintText(cairo_t* cr, const Matrix& m, const ColorTransform& ct) const {
    const detail::TextLayout& l = layout();
    {
        cairo_save(cr);
        cairo_matrix_t cm = detail::toCairo(m);
        cairo_set_matrix(cr, &cm);
        cairo_rectangle(cr, 0, 0, boxWidth_, boxHeight_);
        // Cuts off lines that run past the box, and holds for the border too.
        cairo_clip(cr);
        auto solid = [&](uint32_t rgb) {
            uint32_t c = ct.apply(0xFF000000u | rgb);
            cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                  (c >> 24) / 255.0);
        };
        if (background_) {
            solid(backgroundColor_);
            cairo_paint(cr);
        }
        PangoLayout* layout = l.layout;
        // The colours are part of the layout's attributes. A transform therefore goes on a copy,
        // so that the stored layout keeps its plain colours for the next painting.
        bool recolour = !ct.isIdentity() && !formats_.empty();
        if (recolour) {
            layout = pango_layout_copy(l.layout);
            PangoAttrList* attrs = attributesFor(text_, formats_, charOffsets(text_), ct);
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        if (!text_.empty()) {
            GSList* lines = pango_layout_get_lines_readonly(layout);
            int i = 0;
            // The copy breaks at the same places, so its lines pair up with the measured ones by
            // index.
            for (GSList* p = lines; p && i < int(l.lines.size()); p = p->next, ++i) {
                const auto& ln = l.lines[size_t(i)];
                TextLineMetrics lm = getLineMetrics(i);
                // cairo places a line by its baseline: a top of 20 and an ascent of 15 give 37
                // with the gap of 2.
                cairo_move_to(cr, lm.x - ln.logicalX, 2 + ln.top + ln.ascent);
                pango_cairo_show_layout_line(cr, static_cast<PangoLayoutLine*>(p->data));
            }
        }
        if (recolour) g_object_unref(layout);
        if (border_) {
            solid(borderColor_);
            cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, boxWidth_ - 1), std::max(0.0, boxHeight_ - 1));
            // cairo has already turned the rectangle into device positions, so resetting the
            // matrix changes just the pen: the border stays one pixel wide at any scale. Resetting
            // it before the rectangle would misplace the border.
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

} // namespace platform
