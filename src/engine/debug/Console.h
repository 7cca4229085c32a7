#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Dynamic.h"
#include "engine/Object.h"
#include "platform/Rectangle.h"
#include "platform/TextFormat.h"

namespace platform {
class Bitmap;
class BitmapData;
class Sprite;
class TextField;
} // namespace platform

namespace net::reruveruz {
class Entity;
}

namespace net::reruveruz::debug {

// The debugging overlay: a frame-rate read-out, an entity count and a
// one-line log while the game runs; paused, a full log with a scroll bar or
// a debug panel whose tools select, drag and nudge the entities on screen,
// pan the camera and step the game one update at a time. Pausing the
// console pauses the engine. Built on the first read of FP.console; shows
// nothing until enable(). The engine calls update() once per tick that runs
// an update step; FP.log and FP.watch hand it values.
class Console : public Object {
public:
    using EntityList = std::vector<std::shared_ptr<Entity>>;

    Console();
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Builds the overlay and shows it, once.
    void enable();
    // Input handling and read-outs for one engine tick.
    void update();
    // Appends the values as log lines: several values are joined with
    // spaces; a text holding line breaks becomes one line per piece.
    void log(const std::vector<Dynamic>& values);
    // Appends the names to the watch list.
    void watch(const std::vector<std::string>& names);
    // Fills in and returns the one shared text format.
    const platform::TextFormat& format(int32_t size = 16, uint32_t color = 0xFFFFFF, const std::string& align = "left");

    bool get_visible() const;
    bool set_visible(bool value);
    bool get_paused() const { return _paused; }
    // Before enable: no effect, and false.
    bool set_paused(bool value);
    bool get_debug() const { return _debug; }
    // Before enable: no effect, and false.
    bool set_debug(bool value);
    // The game area's size on the stage.
    int32_t get_width() const;
    int32_t get_height() const;

    void updateLog();
    void updateFPSRead();
    void updateEntityCount();
    void updateDebugRead();
    void updateButtons();
    void startScrolling();
    void updateScrolling();

    // ---- Entity tools (paused, debug view) ----
    void updateEntityLists(bool fetch = true);
    void renderEntities();
    void selectAll();
    // rect in overlay pixels; does not redraw.
    void selectEntities(platform::Rectangle rect);
    void startSelection();
    void updateSelection();
    void startDragging();
    void updateDragging();
    void moveSelected(int32_t dx, int32_t dy);
    void startPanning();
    void updatePanning();
    void panCamera(int32_t dx, int32_t dy);
    void setCamera(int32_t x, int32_t y);
    void updateKeyMoving();
    void updateKeyPanning();
    // One update and one render of the game behind the paused console.
    void stepFrame();

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    int32_t toggleKey = 192;
    bool _enabled = false;
    bool _paused = false;
    bool _debug = false;
    bool _scrolling = false;
    bool _selecting = false;
    bool _dragging = false;
    bool _panning = false;
    std::shared_ptr<platform::Sprite> _sprite;
    platform::TextFormat _format;
    std::shared_ptr<platform::Bitmap> _back;
    std::shared_ptr<platform::Sprite> _fpsRead;
    std::shared_ptr<platform::TextField> _fpsReadText;
    std::shared_ptr<platform::Sprite> _fpsInfo;
    std::shared_ptr<platform::TextField> _fpsInfoText0;
    std::shared_ptr<platform::TextField> _fpsInfoText1;
    std::shared_ptr<platform::TextField> _memReadText;
    std::shared_ptr<platform::Sprite> _logRead;
    std::shared_ptr<platform::TextField> _logReadText0;
    std::shared_ptr<platform::TextField> _logReadText1;
    int32_t _logHeight = 0;
    platform::Rectangle _logBar;
    platform::Rectangle _logBarGlobal;
    double _logScroll = 0;
    std::shared_ptr<platform::Sprite> _entRead;
    std::shared_ptr<platform::TextField> _entReadText;
    std::shared_ptr<platform::Sprite> _debRead;
    std::shared_ptr<platform::TextField> _debReadText0;
    std::shared_ptr<platform::TextField> _debReadText1;
    std::shared_ptr<platform::Sprite> _butRead;
    std::shared_ptr<platform::Bitmap> _butDebug;
    std::shared_ptr<platform::Bitmap> _butOutput;
    std::shared_ptr<platform::Bitmap> _butPlay;
    std::shared_ptr<platform::Bitmap> _butPause;
    std::shared_ptr<platform::Bitmap> _butStep;
    std::shared_ptr<platform::Sprite> _entScreen;
    std::shared_ptr<platform::Sprite> _entSelect;
    platform::Rectangle _entRect;
    int32_t _logLines = 33;
    std::vector<std::string> LOG;
    EntityList ENTITY_LIST;
    EntityList SCREEN_LIST;
    EntityList SELECT_LIST;
    std::vector<std::string> WATCH_LIST{"x", "y"};

    static const std::string CONSOLE_LOGO_filename;
    static const std::string CONSOLE_DEBUG_filename;
    static const std::string CONSOLE_OUTPUT_filename;
    static const std::string CONSOLE_PLAY_filename;
    static const std::string CONSOLE_PAUSE_filename;
    static const std::string CONSOLE_STEP_filename;
    // Where the button pictures and the console's font are read from.
    static const std::string IMAGE_folder;
    static const std::string FONT_filename;

private:
    // width ≥ 480: the layout with the timing panel and larger log text.
    bool big() const;
    void buildTree();
    // Whether the pointer is over the button's picture.
    bool buttonHovered(platform::Bitmap& button) const;
    // The mouse and keyboard tools, run each tick while the console and the
    // engine are both paused in the debug view.
    void updateTools();
    bool isSelected(const Entity& e) const;
};

} // namespace net::reruveruz::debug
