// The console's overlay, log, read-outs, buttons and pause. The entity
// tools of the paused debug view are in ConsoleEntityTools.cpp.
#include "engine/debug/Console.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "platform/Assets.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"

namespace net::reruveruz::debug {

using utils::Input;
using utils::Key;

// Builds a tree of overlay panels once, when the console is enabled, and refreshes it from a
// per-frame update. That update branches on three flags: whether the console is paused, whether
// the debug view is chosen, and whether the engine itself is paused. The pause and debug setters
// switch between the log panel and the debug panel, and updateLog draws the log either as a
// scrolling page or as its latest line. Logged text is stored even before enabling, whereas the
// pause and debug setters do nothing until then.
const std::string Console::CONSOLE_LOGO_filename = "console_logo.png";
const std::string Console::CONSOLE_DEBUG_filename = "console_debug.png";
const std::string Console::CONSOLE_OUTPUT_filename = "console_output.png";
const std::string Console::CONSOLE_PLAY_filename = "console_play.png";
const std::string Console::CONSOLE_PAUSE_filename = "console_pause.png";
const std::string Console::CONSOLE_STEP_filename = "console_step.png";
const std::string Console::IMAGE_folder = "images/";
const std::string Console::FONT_filename = "fonts/04B_03__.TTF";

namespace {

// Size of a button picture, and of the blank one shown when a picture
// cannot be read (the console reports no errors).
constexpr int BUTTON_SIZE = 16;

std::shared_ptr<platform::BitmapData> buttonPicture(const std::string& file) {
    try {
        return platform::Assets::getBitmapData(Console::IMAGE_folder + file);
    } catch (const platform::Error&) {
        return std::make_shared<platform::BitmapData>(BUTTON_SIZE, BUTTON_SIZE, true, 0);
    }
}

// A text field of the overlay: its format, embedded fonts, then size and place.
void setUpText(Console& console, platform::TextField& field, int32_t size, uint32_t color, const std::string& align,
               double x, double y, double width, double height) {
    field.setDefaultTextFormat(console.format(size, color, align));
    field.setEmbedFonts(true);
    field.setWidth(width);
    field.setHeight(height);
    field.setX(x);
    field.setY(y);
}

// An entity as the debug panel names it: its class name without namespaces.
std::string entityText(const Entity& e) {
    // For a polymorphic class typeid gives the class of the actual object, not Entity. The
    // demangler allocates its result with malloc, hence the free deleter; if it fails, the raw
    // name is shown.
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    // Cuts after the last separator: in "net::reruveruz::Entity" it is found at 14, and the text
    // from 16 on is "Entity".
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The engine's text font, unless the game has registered one of its own.
void registerDefaultFont() {
    // This runs from enable rather than the constructor, so a game can register its own face at
    // any point before enabling the console.
    if (platform::Font::isRegistered("default")) return;
    try {
        platform::Font::registerFont("default", platform::Assets::path(Console::FONT_filename));
    } catch (const platform::Error&) {
        // Without the file the texts fall back to the system's face.
    }
}

} // namespace

// The display objects are created here but attached to nothing, so visibility can be read and set
// before enable has run.
Console::Console()
    : _sprite(std::make_shared<platform::Sprite>()), _back(std::make_shared<platform::Bitmap>()),
      _fpsRead(std::make_shared<platform::Sprite>()), _fpsReadText(std::make_shared<platform::TextField>()),
      _fpsInfo(std::make_shared<platform::Sprite>()), _fpsInfoText0(std::make_shared<platform::TextField>()),
      _fpsInfoText1(std::make_shared<platform::TextField>()), _memReadText(std::make_shared<platform::TextField>()),
      _logRead(std::make_shared<platform::Sprite>()), _logReadText0(std::make_shared<platform::TextField>()),
      _logReadText1(std::make_shared<platform::TextField>()), _entRead(std::make_shared<platform::Sprite>()),
      _entReadText(std::make_shared<platform::TextField>()), _debRead(std::make_shared<platform::Sprite>()),
      _debReadText0(std::make_shared<platform::TextField>()), _debReadText1(std::make_shared<platform::TextField>()),
      _butRead(std::make_shared<platform::Sprite>()), _butDebug(std::make_shared<platform::Bitmap>()),
      _butOutput(std::make_shared<platform::Bitmap>()), _butPlay(std::make_shared<platform::Bitmap>()),
      _butPause(std::make_shared<platform::Bitmap>()), _butStep(std::make_shared<platform::Bitmap>()),
      _entScreen(std::make_shared<platform::Sprite>()), _entSelect(std::make_shared<platform::Sprite>()) {
    _format.font = "default";
    Input::define("_ARROWS", {Key::RIGHT, Key::LEFT, Key::DOWN, Key::UP});
}

Console::~Console() = default;

// Judged on the scaled width, not the game's own: a game 320 wide shown at a total scale of 2
// counts as 640 and gets the big layout.
bool Console::big() const { return get_width() >= 480; }

int32_t Console::get_width() const {
    // Falls back to a scale of 1 while no screen exists.
    double scale = FP::screen ? FP::screen->get_scaleX() * FP::screen->get_scale() : 1;
    return detail::round(FP::width * scale);
}

int32_t Console::get_height() const {
    double scale = FP::screen ? FP::screen->get_scaleY() * FP::screen->get_scale() : 1;
    return detail::round(FP::height * scale);
}

// Returns the one shared format object, which the next call overwrites. Code that wants to alter
// it further has to copy it first, as buildTree does for the log's leading.
const platform::TextFormat& Console::format(int32_t size, uint32_t color, const std::string& align) {
    _format.size = size;
    _format.color = color;
    _format.align = align;
    return _format;
}

void Console::enable() {
    if (_enabled) return;
    // Must be set before the two setters below, which return without effect while it is false. The
    // font comes before buildTree, because the log's line height is measured there.
    _enabled = true;
    registerDefaultFont();
    if (FP::engine) FP::engine->addChild(_sprite);
    buildTree();
    // The order leaves the overlay running with the debug view remembered: set_paused hides the
    // debug panel again but keeps _debug, so the first pause opens in that view.
    set_debug(true);
    set_paused(false);
}

// Children added later lie above earlier ones, so the backdrop goes in first. The sizes are taken
// once here; the places computed from them are not redone unless another method does so.
void Console::buildTree() {
    const bool isBig = big();
    const int32_t w = get_width(), h = get_height();

    _back->setBitmapData(std::make_shared<platform::BitmapData>(w, h, true, 0xFFFFFFFF));
    _sprite->addChild(_back);

    _sprite->addChild(_entScreen);
    _entScreen->addChild(_entSelect);

    _sprite->addChild(_entRead);
    _entRead->addChild(_entReadText);
    setUpText(*this, *_entReadText, 16, 0xFFFFFF, "right", 0, 0, 100, 20);
    // The panel is 100 wide, so this puts its right edge on the window's.
    _entRead->setX(w - 100);
    platform::Graphics& ent = _entRead->graphics();
    ent.clear();
    ent.beginFill(0, 0.5);
    ent.drawRoundRectComplex(0, 0, 100, 20, 0, 0, 20, 0);

    _sprite->addChild(_fpsRead);
    _fpsRead->addChild(_fpsReadText);
    setUpText(*this, *_fpsReadText, 16, 0xFFFFFF, "left", 2, 1, 70, 20);
    platform::Graphics& fps = _fpsRead->graphics();
    fps.clear();
    fps.beginFill(0, 0.75);
    fps.drawRoundRectComplex(0, 0, isBig ? 320 : 160, 20, 0, 0, 0, 20);

    // The timing panel is laid out in both layouts (the memory read-out and
    // the button strip are placed from it) but shown only in the big one.
    _fpsInfo->setX(75);
    _fpsInfo->addChild(_fpsInfoText0);
    _fpsInfo->addChild(_fpsInfoText1);
    setUpText(*this, *_fpsInfoText0, 8, 0xAAAAAA, "left", 0, 0, 60, 20);
    setUpText(*this, *_fpsInfoText1, 8, 0xAAAAAA, "left", 60, 0, 60, 20);
    if (isBig) _sprite->addChild(_fpsInfo);
    _fpsRead->addChild(_memReadText);
    // The offset comes from the measured width of the timing panel, so its two fields must be
    // sized before this.
    setUpText(*this, *_memReadText, 16, 0xFFFFFF, "left", _fpsInfo->x() + _fpsInfo->width() + 5, 1, 110, 20);

    _sprite->addChild(_logRead);
    _logRead->addChild(_logReadText0);
    _logRead->addChild(_logReadText1);
    setUpText(*this, *_logReadText0, 16, 0xFFFFFF, "left", 2, 3, 80, 20);
    _logReadText0->setSelectable(false);
    _logReadText0->setText("OUTPUT:");
    // The paused log shows _logLines lines counted at a pitch of 16.5 (8.5)
    // pixels, the pitch of the face the console was laid out for; the face in
    // the "default" role may stand taller, which would push the newest lines
    // out of the panel. The leading takes the difference up.
    platform::TextFormat logFormat = format(isBig ? 16 : 8);
    _logReadText1->setDefaultTextFormat(logFormat);
    _logReadText1->setEmbedFonts(true);
    // A line has to exist before its metrics can be read; the text is emptied again once the
    // leading is known.
    _logReadText1->setText("|");
    // If the face measures 20 pixels in the big layout, the leading becomes -3.5 and the pitch
    // 16.5. The format is then set a second time, since the first was needed for measuring.
    logFormat.leading = (isBig ? 16.5 : 8.5) - _logReadText1->getLineMetrics(0).height;
    _logReadText1->setDefaultTextFormat(logFormat);
    _logReadText1->setText("");
    _logReadText1->setWidth(w);

    _sprite->addChild(_debRead);
    _debRead->addChild(_debReadText0);
    _debRead->addChild(_debReadText1);
    setUpText(*this, *_debReadText0, 16, 0xFFFFFF, "left", 2, 3, 80, 20);
    _debReadText0->setSelectable(false);
    _debReadText0->setText("DEBUG:");
    setUpText(*this, *_debReadText1, 8, 0xFFFFFF, "left", 2, 24, 160, detail::round(h * 0.25));
    // A provisional place; updateDebugRead resizes the text and moves the panel to fit it.
    _debRead->setY(h - (24 + _debReadText1->height()));

    // When paused the panel starts at 40 and has a 20 pixel heading, so this height takes its body
    // to the bottom edge: in a window 480 high, 40 + 20 + 420.
    _logHeight = h - 60;
    // Leaves a margin of 4 above and below inside the body. With a body of 420 that spans 20 to
    // 440, the bar runs from 24 to 436.
    _logBar.setTo(8, 24, 16, _logHeight - 8);
    _logBarGlobal = _logBar;
    // The bar is drawn in the panel's coordinates but tested against the mouse in the window's.
    // The 40 is the paused panel's y from updateLog, and the two must change together.
    _logBarGlobal.y += 40;
    // A body of 420 at a pitch of 16.5 gives 25.45, so 25 lines.
    _logLines = detail::round(_logHeight / (isBig ? 16.5 : 8.5));

    _sprite->addChild(_butRead);
    // Pictures read now, before the strip is laid out; the pairs share a place.
    const std::pair<std::shared_ptr<platform::Bitmap>, const std::string*> buttons[] = {
        {_butDebug, &CONSOLE_DEBUG_filename}, {_butOutput, &CONSOLE_OUTPUT_filename},
        {_butPlay, &CONSOLE_PLAY_filename},   {_butPause, &CONSOLE_PAUSE_filename},
        {_butStep, &CONSOLE_STEP_filename}};
    const double places[] = {0, 0, 22, 22, 44};
    for (size_t i = 0; i < 5; ++i) {
        buttons[i].first->setBitmapData(buttonPicture(*buttons[i].second));
        buttons[i].first->setX(places[i]);
        buttons[i].first->setY(2);
        _butRead->addChild(buttons[i].first);
    }
    // Places the strip from the timing and entity panels, which therefore have to be laid out by
    // now.
    updateButtons();
    platform::Graphics& but = _butRead->graphics();
    but.clear();
    but.beginFill(0, 0.75);
    // The background reaches from -20 to 80. With pictures 16 wide the buttons span 0 to 60,
    // leaving 20 on either side; its centre at 30 is the offset updateButtons subtracts.
    but.drawRoundRectComplex(-20, 0, 100, 20, 0, 0, 20, 20);
}

void Console::update() {
    if (!_enabled) return;
    if (_paused) {
        // Handled first, so a click on a button already decides which branch below runs in this
        // same frame.
        updateButtons();
        if (_debug) {
            // The console can be paused while the engine runs, because the play button clears just
            // the engine's flag. The entity tools work on a halted game; with a running one the
            // lists, markers and read-outs are refreshed instead.
            if (FP::engine && FP::engine->paused) {
                updateTools();
            } else {
                std::shared_ptr<World> world = FP::get_world();
                // Compares just the number of entities with the number listed, not the contents.
                bool changed = world && static_cast<size_t>(world->get_count()) != ENTITY_LIST.size();
                updateEntityLists(changed);
                renderEntities();
                updateFPSRead();
                updateEntityCount();
                updateDebugRead();
            }
        } else if (_scrolling) {
            // A drag begins with a press on the bar and is followed here on later frames until the
            // button is released.
            updateScrolling();
        } else if (Input::mousePressed) {
            startScrolling();
        }
    } else {
        updateFPSRead();
        updateEntityCount();
    }
    // Tested last and in either state, so the frame finishes in the mode it started in and the new
    // one applies from the next update.
    if (Input::pressed(toggleKey)) set_paused(!_paused);
}

// Keeps one log entry per displayed row, which is what lets updateLog count entries as lines. The
// values "a\nb" and "c" are joined to "a\nb c" and stored as "a" and "b c".
void Console::log(const std::vector<Dynamic>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ' ';
        text += values[i].toString();
    }
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        LOG.push_back(text.substr(start, at - start));
    // The remainder is stored even if empty, so a text ending in a line break adds a blank row,
    // and so does a call with no values.
    LOG.push_back(text.substr(start));
    if (_enabled && _sprite->visible()) updateLog();
}

// Names are appended as given, so a repeated name is listed twice.
void Console::watch(const std::vector<std::string>& names) {
    WATCH_LIST.insert(WATCH_LIST.end(), names.begin(), names.end());
}

bool Console::get_visible() const { return _sprite->visible(); }

bool Console::set_visible(bool value) {
    _sprite->setVisible(value);
    // While hidden, log stores its text without redrawing, so showing the overlay has to catch up.
    if (_enabled && value) updateLog();
    return value;
}

bool Console::set_paused(bool value) {
    if (!_enabled) return false;
    // Set before anything is redrawn, because updateLog picks its layout from this flag.
    _paused = value;
    if (FP::engine) FP::engine->paused = value;
    _back->setVisible(value);
    _entScreen->setVisible(value);
    _butRead->setVisible(value);
    if (value) {
        // Reapplying the debug view swaps the panels and rebuilds the entity lists; a resume has
        // hidden that panel and emptied the lists.
        if (_debug) set_debug(true);
        else updateLog();
    } else {
        // A running game shows the log line whatever view was chosen. _debug is left alone, so the
        // next pause returns to the same view.
        _debRead->setVisible(false);
        _logRead->setVisible(true);
        updateLog();
        // The selection does not survive a resume.
        ENTITY_LIST = {};
        SCREEN_LIST = {};
        SELECT_LIST = {};
    }
    return value;
}

// Shows one of the two panels and hides the other, refreshing what the shown one needs: the entity
// lists for the debug view, the text for the log.
bool Console::set_debug(bool value) {
    if (!_enabled) return false;
    _debug = value;
    _debRead->setVisible(value);
    _logRead->setVisible(!value);
    if (value) updateEntityLists(true);
    else updateLog();
    renderEntities();
    return value;
}

// Redraws the panel from scratch in one of two layouts. It has to run again whenever the log, the
// scroll position or the pause state changes.
void Console::updateLog() {
    platform::Graphics& g = _logRead->graphics();
    if (_paused) {
        _logRead->setY(40);
        g.clear();
        g.beginFill(0, 0.75);
        g.drawRoundRectComplex(0, 0, _logReadText0->width(), 20, 0, 20, 0, 0);
        g.drawRect(0, 20, get_width(), _logHeight);
        g.beginFill(0x202020, 1);
        g.drawRoundRectComplex(_logBar.x, _logBar.y, _logBar.width, _logBar.height, 8, 8, 8, 8);
        const auto length = static_cast<int64_t>(LOG.size());
        // The handle appears only when there are more lines than fit. It is 12 high with a margin
        // of 2, so its travel is the bar's height less 16: at scroll 0 it sits 2 below the top, at
        // 1 it ends 2 above the bottom.
        if (length > _logLines) {
            g.beginFill(0xFFFFFF, 1);
            g.drawRoundRectComplex(_logBar.x + 2, detail::round((_logBar.height - 16) * _logScroll + _logBar.y + 2), 12,
                                   12, 6, 6, 6, 6);
        }
        std::string text;
        if (length > 0) {
            // Scrolling moves the first line over the part that does not fit. With 100 entries, 25
            // visible and a scroll of 0.2, the first is 75 * 0.2 = 15 and the rows shown are 15 to
            // 39.
            int64_t first = length > _logLines ? detail::round(static_cast<double>(length - _logLines) * _logScroll) : 0;
            int64_t last = detail::round(static_cast<double>(first) + static_cast<double>(std::min<int64_t>(length, _logLines)));
            // A scroll position outside 0..1 (the field is public) or a
            // window too small for one line would index past the log.
            for (int64_t i = std::max<int64_t>(first, 0); i < std::min(last, length); ++i)
                text += LOG[static_cast<size_t>(i)] + "\n";
        }
        _logReadText1->setText(text);
        _logReadText1->setHeight(_logHeight);
        _logReadText1->setX(32);
        _logReadText1->setY(24);
        // These fields accept text selection while paused; the running layout turns it off again.
        for (auto* field : {&_fpsReadText, &_fpsInfoText0, &_fpsInfoText1, &_memReadText, &_entReadText, &_debReadText1})
            (*field)->setSelectable(true);
    } else {
        // A heading of 20 and one line of 20 make the panel 40 high, so it rests on the bottom
        // edge.
        _logRead->setY(get_height() - 40);
        _logReadText1->setHeight(20);
        g.clear();
        g.beginFill(0, 0.75);
        g.drawRoundRectComplex(0, 0, _logReadText0->width(), 20, 0, 20, 0, 0);
        g.drawRect(0, 20, get_width(), 20);
        // Calling back() on an empty log would be undefined, hence the check.
        _logReadText1->setText(LOG.empty() ? std::string() : LOG.back());
        _logReadText1->setX(2);
        _logReadText1->setY(21);
        for (auto* field : {&_logReadText1, &_fpsReadText, &_fpsInfoText0, &_fpsInfoText1, &_memReadText,
                            &_entReadText, &_debReadText0, &_debReadText1})
            (*field)->setSelectable(false);
    }
}

// Without overflow there is nothing to scroll, so a press on the bar starts no drag.
void Console::startScrolling() {
    if (static_cast<int64_t>(LOG.size()) > _logLines)
        _scrolling = _logBarGlobal.contains(Input::get_mouseFlashX(), Input::get_mouseFlashY());
}

void Console::updateScrolling() {
    // Follows the button, so on the frame of release the position is applied one last time before
    // the drag ends.
    _scrolling = Input::mouseDown;
    // Maps the mouse's height on the bar to 0..1. In a window 480 high the bar runs from 64 to
    // 476, so a mouse at 270 gives 0.5; beyond either end the value is clamped, so a drag may
    // leave the bar.
    _logScroll = FP::scaleClamp(Input::get_mouseFlashY(), _logBarGlobal.top(), _logBarGlobal.bottom(), 0, 1);
    updateLog();
}

void Console::updateFPSRead() {
    _fpsReadText->setText("FPS: " + std::to_string(detail::round(FP::frameRate)));
    _fpsInfoText0->setText("Update: " + std::to_string(FP::_updateTime) + "ms\nRender: " +
                           std::to_string(FP::_renderTime) + "ms");
    _fpsInfoText1->setText("Game: " + std::to_string(FP::_gameTime) + "ms\nFlash: " + std::to_string(FP::_flashTime) +
                           "ms");
    _memReadText->setText("MEM: ??? MB");
}

void Console::updateEntityCount() {
    std::shared_ptr<World> world = FP::get_world();
    _entReadText->setText(std::to_string(world ? world->get_count() : 0) + " Entities");
}

void Console::updateDebugRead() {
    const bool isBig = big();
    std::shared_ptr<World> world = FP::get_world();
    // The camera goes through Dynamic because std::to_string would print a floating-point value
    // with six decimals.
    std::string text = "Mouse: " + std::to_string(world ? world->get_mouseX() : 0) + ", " +
                       std::to_string(world ? world->get_mouseY() : 0) + "\nCamera: " + Dynamic(FP::camera->x).toString() +
                       ", " + Dynamic(FP::camera->y).toString();
    if (SELECT_LIST.size() > 1) text += "\n\nSelected: " + std::to_string(SELECT_LIST.size());
    else if (SELECT_LIST.size() == 1) text += "\n\n- " + entityText(*SELECT_LIST[0]) + " -\n";
    _debReadText1->setText(text);
    // The field was set up at size 8, so the layout's own size is applied after the text is in
    // place. The measurements below depend on both.
    _debReadText1->setTextFormat(format(isBig ? 16 : 8));
    _debReadText1->setWidth(std::max(_debReadText1->textWidth() + 4, _debReadText0->width()));
    // Includes the field's own offset of 24, so this is also the height of the whole panel. With
    // text 60 high it is 88; in a window 480 high the panel starts at 392 and the text ends at
    // 476, 4 above the edge.
    _debReadText1->setHeight(_debReadText1->y() + _debReadText1->textHeight() + 4);
    _debRead->setY(detail::round(get_height() - _debReadText1->height()));
    platform::Graphics& g = _debRead->graphics();
    g.clear();
    g.beginFill(0, 0.75);
    g.drawRoundRectComplex(0, 0, _debReadText0->width(), 20, 0, 20, 0, 0);
    // Takes the body from below the heading to the window's bottom: with the panel at 392, 480 -
    // 392 - 20 = 68.
    g.drawRoundRectComplex(0, 20, _debReadText1->width() + 20, get_height() - _debRead->y() - 20, 0, 20, 0, 0);
}

// The mouse is read in the button's own coordinates, so it can be compared with the picture's
// rectangle directly. A button without a picture is never hovered. Visibility is not considered,
// which updateButtons relies on.
bool Console::buttonHovered(platform::Bitmap& button) const {
    const auto& data = button.bitmapData();
    return data && data->rect().contains(button.mouseX(), button.mouseY());
}

void Console::updateButtons() {
    // Centred between the timing panel and the entity panel, 30 to the left.
    double right = _fpsInfo->x() + _fpsInfo->width();
    // With the timing panel ending at 200 and the entity panel starting at 600, the strip goes to
    // 200 + 200 - 30 = 370. Its background then spans 350 to 450, centred on 400.
    _butRead->setX(right + detail::round((_entRead->x() - right) * 0.5) - 30);
    _butDebug->setVisible(!_debug);
    _butOutput->setVisible(_debug);
    bool enginePaused = FP::engine && FP::engine->paused;
    _butPlay->setVisible(enginePaused);
    _butPause->setVisible(!enginePaused);

    // The two pictures of a pair lie in one place, so testing this one serves for both, even while
    // it is hidden. Visibility was set above, so after a click the picture changes on the next
    // update.
    if (buttonHovered(*_butDebug)) {
        _butDebug->setAlpha(1);
        _butOutput->setAlpha(1);
        if (Input::mousePressed) set_debug(!_debug);
    } else {
        _butDebug->setAlpha(0.5);
        _butOutput->setAlpha(0.5);
    }
    if (buttonHovered(*_butPlay)) {
        _butPlay->setAlpha(1);
        _butPause->setAlpha(1);
        if (Input::mousePressed && FP::engine) {
            // Changes the engine's flag but not _paused, so the game runs on with the overlay
            // still open.
            FP::engine->paused = !FP::engine->paused;
            renderEntities();
        }
    } else {
        _butPlay->setAlpha(0.5);
        _butPause->setAlpha(0.5);
    }
    if (buttonHovered(*_butStep)) {
        _butStep->setAlpha(1);
        if (Input::mousePressed) stepFrame();
    } else {
        _butStep->setAlpha(0.5);
    }
}

const PropertyTable& Console::properties() const { return classProperties(); }

// Built on the first call and shared afterwards, with Object's table as its parent. Writing
// visible, paused or debug by name goes through the setters and their redraws, whereas the plain
// fields are written directly with no check or refresh.
const PropertyTable& Console::classProperties() {
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .field("toggleKey", &Console::toggleKey)
                                           .property<Console>("visible", &Console::get_visible, &Console::set_visible)
                                           .property<Console>("paused", &Console::get_paused, &Console::set_paused)
                                           .property<Console>("debug", &Console::get_debug, &Console::set_debug)
                                           .readOnly<Console>("width", &Console::get_width)
                                           .readOnly<Console>("height", &Console::get_height)
                                           .field("_enabled", &Console::_enabled)
                                           .field("_logScroll", &Console::_logScroll)
                                           .field("_logLines", &Console::_logLines)
                                           .field("_logHeight", &Console::_logHeight);
    return table;
}

} // namespace net::reruveruz::debug
