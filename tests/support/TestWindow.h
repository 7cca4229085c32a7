#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/Application.h"
#include "platform/Stage.h"

// The real window a test opens for the game or the engine.
namespace testsupport {

struct WindowSpec {
    std::string title = "Quorvane";
    int width = 970;
    int height = 600;
    bool vsync = true;
    // A test's window keeps the size it asked for, unless it says otherwise.
    bool resizable = false;
    std::uint32_t background = 0xFFFFFF;
    // Rendered off screen when no display is set, instead of failing to open.
    bool offscreenWithoutDisplay = false;
};

// Opens the application's one window. The stage is the window's own: the
// pointer handed back never deletes it, and closeWindow ends it.
inline std::shared_ptr<platform::Stage> openWindow(const WindowSpec& spec) {
    platform::ApplicationConfig config;
    config.title = spec.title;
    config.width = spec.width;
    config.height = spec.height;
    config.vsync = spec.vsync;
    config.resizable = spec.resizable;
    config.background = spec.background;
    config.headless = spec.offscreenWithoutDisplay && !std::getenv("DISPLAY");
    platform::Stage& window = platform::Application::open(config);
    return std::shared_ptr<platform::Stage>(&window, [](platform::Stage*) {});
}

// The window just opened has the size the test asked for. The game fits a
// window larger than its display onto the display, so where the display is
// smaller, a test of a window that large gets a smaller one, and what it
// checks at that size cannot be checked there.
inline bool windowAsAsked(int width, int height) {
    return platform::Application::windowWidth() == width && platform::Application::windowHeight() == height;
}

// The display shows every colour as drawn, eight bits a channel. A display
// of 16 bits a pixel rounds what the window shows, so a test that holds the
// pixels it reads back from the window to exact colours cannot be run there.
// Asked once a window is open.
inline bool displayShowsEveryColour() {
    SDL_DisplayMode mode;
    return SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_BITSPERPIXEL(mode.format) >= 24;
}

constexpr const char* ROUNDS_COLOURS = "the display rounds colours: it has fewer than 24 bits a pixel";

// Closes the application's window when it goes out of scope, however the
// test ends: one that skips, or stops at a failed assertion, after opening
// its window would otherwise leave it open, and the next window test of the
// same program could not open its own. Made before the window is opened.
struct WindowClosedAtTheEnd {
    WindowClosedAtTheEnd() = default;
    WindowClosedAtTheEnd(const WindowClosedAtTheEnd&) = delete;
    WindowClosedAtTheEnd& operator=(const WindowClosedAtTheEnd&) = delete;
    ~WindowClosedAtTheEnd() { platform::Application::close(); }
};

inline void closeWindow(std::shared_ptr<platform::Stage>& stage) {
    stage.reset();
    platform::Application::close();
}

} // namespace testsupport
