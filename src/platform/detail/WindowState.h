#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;
struct SDL_WindowEvent;

namespace platform::detail {

// Where the window is, and whether it is full screen, as the player sees
// it, whoever changed it: the game, or the window manager through its own
// keys, menus and rules.
//
// On X11 under a window manager the manager owns both. Its answer to a wish
// comes later, and it changes them on its own too, so the state here is
// read from the window's _NET_WM_STATE as the manager sets it, and a wish of
// the game's holds only until the manager answers (or fails to, within a
// second). Full screen is asked of the manager directly, which then keeps
// the window's earlier size, place and maximised state and gives them back
// when full screen ends; the window is then made to lie whole on the
// screen, should the manager give back one that does not. The manager's
// frame is around the window: a place is asked for once the frame is known,
// so the window's own corner lands there.
//
// Where nobody manages the windows (a bare X server, a kiosk) such wishes go
// unheard, so full screen is the window moved over its whole display by
// hand, and back. A manager that starts later takes the window over: from
// then on full screen goes through it, and the other way round when it
// leaves. Other window systems (Wayland) go through SDL's own calls.
class WindowState {
public:
    // Before the window is made: the SDL flags it is made with, to open full
    // screen or not.
    static uint32_t creationFlags(bool fullscreen);
    // The window is made: from now on its state is followed here.
    static void attach(SDL_Window* window, bool fullscreen);
    static void detach();
    // Shows the window, made hidden. SDL asks once and waits for ever for
    // the window to show, but a manager in its first moments drops such a
    // request (openbox does): the game would hang, its window unseen. It is
    // asked again here, and, should it still not show after a second, once
    // a second from the loop (update).
    static void show();

    // What the window system tells of the window: the X events SDL passes on,
    // and SDL's own window events.
    static void noteEvent(const SDL_SysWMmsg* message);
    static void noteWindowEvent(const SDL_WindowEvent& event);
    // Once a pass of the loop, after its events: follows a manager that
    // came or went, places the window again once its frame is known, and
    // gives up a wish the manager left unanswered. `now` in milliseconds.
    static void update(int64_t now);

    // Full screen as shown, or as the game last asked until the manager
    // answers.
    static bool fullscreen();
    static void setFullscreen(bool on, int64_t now);
    // The window's own area is the whole of its display.
    static bool fillsDisplay();
    // The window's own top-left corner (inside any frame) goes to x, y.
    static void moveTo(int x, int y);
};

} // namespace platform::detail
