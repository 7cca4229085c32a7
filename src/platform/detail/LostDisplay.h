#pragma once

#include <string>

struct SDL_Window;

namespace platform::detail {

// The window system going away under the game: the X server killed, the
// session ended with the game open, its client killed with xkill, the
// Wayland compositor gone. Xlib's own answer to a broken connection is to
// call exit() from inside whichever call found it, in the middle of a
// frame: the static destructors then free the display tree while the frame
// still uses it, and the save is never written.
//
// Here the loss of the game window's connection is only noted, and Xlib
// treats the connection as dead from then on (its calls return at once);
// the loop then ends the game as closing the window does (Application),
// and nothing more is said to the dead server. A loss while the window is
// being taken down ends that at once (survives). Any other connection that
// breaks (the window system's before the window is open, a message box's)
// ends the program at once with one line and exit code 1: there is nothing
// of the player's to keep yet, or the box's process is the one that ends.
class LostDisplay {
public:
    // Once the window system is started; takes Xlib's handling of a broken
    // connection over for the whole process (X11 only; again is harmless).
    static void takeOver();
    // The connection the game's window is on: its loss is noted from now on.
    static void watch(SDL_Window* window);
    // The window is closing: its connection is no longer the game's.
    static void unwatch();
    // The watched display went away since watch().
    static bool lost();
    // Runs the calls that take the window down, or that read its events;
    // false when the display went away during them, which ends them there
    // and then (SDL would wait for ever for the server to say the window is
    // gone, or read replies the server never gave). They must hold nothing
    // that needs destroying.
    static bool survives(void (*calls)());
    // The window system asked the program to quit: true when it did so
    // because its display went away (the Wayland driver reports a
    // compositor gone as a quit), which is noted as a loss.
    static bool quitForLoss(SDL_Window* window);
    // Reads the window system's connection now, after a message box: the
    // box's own process saw a display that went away first. A broken
    // connection is noted as lost when it is the window's, and ends the
    // program at once when there is no window.
    static void probe();
    // The one line that says so, naming the display.
    static std::string line();
};

} // namespace platform::detail
