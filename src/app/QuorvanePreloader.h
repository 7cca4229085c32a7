#pragma once

#include <cstdint>
#include <memory>

#include "platform/Sprite.h"
#include "shell/G.h"

namespace platform {
class DisplayObjectContainer;
class Shape;
class Stage;
class TextField;
} // namespace platform

// The loading screen. It runs the global start-up (G::init), restores the
// stored window position and size and keeps them up to date, shows load
// progress, and on its first frame with everything loaded puts Main on the
// stage and leaves. On the desktop it draws in the background colour only.
class QuorvanePreloader : public platform::Sprite {
public:
    // Wait for a mouse press after loading. Nothing sets it.
    static inline bool mustClick = false;
    static inline uint32_t BG_COLOR = G::BG_COLOR;
    static inline uint32_t FG_COLOR = 0x202020;
    static inline platform::Stage* s_stage = nullptr;

    std::shared_ptr<platform::Shape> progressBar;
    std::shared_ptr<platform::TextField> text;
    int px = 0, py = 0, w = 0, h = 0, sw = 0, sh = 0;

    // A loading screen added to `container` (on the stage) and set up.
    static std::shared_ptr<QuorvanePreloader> create(platform::DisplayObjectContainer& container);

    void onEnterFrame();
    void onMouseDown();
    bool hasLoaded() const;
    // Hands over to Main.
    void startup();

    static void rememberScreenSize();
    // A window at the stored "windowSize", fitted to the display; nothing
    // in full screen or without a stored size.
    static void restoreWindow();
    static void onWindowMove(int x, int y);
    static void onWindowResize(int width, int height);

private:
    void setUp();
    // Asset files are read from disk when asked for: nothing loads ahead.
    double loadProgress() const { return 1.0; }

    int enterFrameListener_ = 0;
    int mouseDownListener_ = 0;
};
