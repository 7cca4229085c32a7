#pragma once

namespace platform {

// SIGTERM, SIGINT and SIGHUP (a session ending, a launcher, Ctrl+C, the
// terminal it was started from closed) ask the program to end. While the
// loop of Application::run runs they end it as closing the window does, at
// its next pass, so the game still writes what it keeps. Before and after
// the loop they keep their default action, which ends a program that has
// written nothing at once.
//
// A message box waits for the player outside the loop, and the window
// system shows it from a child process of its own that waits for no
// signal: while a box is up these signals end the program at once, and the
// box's process ends with it. One the program was started with ignored
// (SIGHUP under nohup) stays ignored throughout.
class StopSignals {
public:
    // Catches the signals while it lives; puts back what was there before.
    class Catching {
    public:
        Catching();
        ~Catching();
        Catching(const Catching&) = delete;
        Catching& operator=(const Catching&) = delete;
    };

    // While it lives the signals take their default action, and every
    // process forked from this one meanwhile ends when this one does.
    class Immediate {
    public:
        Immediate();
        ~Immediate();
        Immediate(const Immediate&) = delete;
        Immediate& operator=(const Immediate&) = delete;
    };

    // From now on a write to a pipe whose reader has gone (a log viewer
    // closed, a launcher's logger ended, `quorvane | head -1`) fails and is
    // dropped, instead of SIGPIPE ending the game before it saves. Once, at
    // the very start. A program started with SIGPIPE ignored keeps it so.
    static void survivePipesClosed();

    // The signal that asked the program to end while caught; 0 when none did.
    static int received();
    // Forgets it (tests that run the loop again in one process).
    static void clear();
};

} // namespace platform
