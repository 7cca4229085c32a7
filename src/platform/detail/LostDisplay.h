#pragma once

#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::detail {

// The window system failing under the game. Xlib's own answer to a broken
// connection, and to any request the server refuses, is to call exit()
// from inside whichever call found it, in the middle of a frame. Both of
// its handlers are taken over here, before SDL opens its first connection.
//
// The game's window is lost when its display goes away (the X server
// killed, the session ended with the game open, the Wayland compositor
// gone), when the server cuts the game's connection while it runs on (its
// client killed with xkill) or when another program destroys the window
// itself. Either is only noted here, and the loop then ends the game
// as closing the window does (Application), without another word about the
// window to the server. A broken connection is left dead (Xlib's calls on it
// return at once); a loss while the window is being taken down ends that at
// once (survives). Any other connection that breaks (the window system's
// before the window is open, a message box's) ends the program at once with
// one line and exit code 1: there is nothing of the player's to keep yet, or
// the box's process is the one that ends.
//
// Any other request the server refuses is said in one line, once for each
// kind of refusal, and the game plays on.
class LostDisplay {
public:
    // Before the window system starts; takes Xlib's handlers over for the
    // whole process (harmless where SDL then chooses another window system;
    // again is harmless too).
    static void takeOver();
    // The game's window: the loss of its connection, or of the window
    // itself, is noted from now on.
    static void watch(SDL_Window* window);
    // The window is closing: it and its connection are no longer the game's.
    static void unwatch();
    // The watched window was lost since watch().
    static bool lost();
    // A window system event that SDL passes on (SDL_SYSWMEVENT): the window
    // being destroyed is one.
    static void noteEvent(const SDL_SysWMmsg* message);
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
    // The one line that says what was lost, naming the display. For a
    // broken X connection it asks the server whether it still runs, to
    // tell a display gone from a connection cut; a display on another
    // machine cannot be asked without a wait, and is said to have broken.
    static std::string line();
};

} // namespace platform::detail
