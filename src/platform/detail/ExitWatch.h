#pragma once

#include <chrono>
#include <functional>

namespace platform::detail {

// exit() called while the application is open (by a library such as Xlib
// or a sound or font library, by a thread of its own, or by any code inside
// a frame) would run the static destructors underneath the frames the
// game's thread is running: they free the display tree, the window and the
// application's own state in an order nobody chose, while the others'
// destructors still reach into what is gone, and glibc aborts the process
// on a corrupted heap (or it dies of SIGSEGV).
//
// While armed, exit() instead ends the process with the status it was
// given, the output flushed and no static destructor run:
//
// - On the game's thread it says the program's last words (the save) there
//   and then, and ends the process.
// - On any other thread it must not say them itself: the game's thread is
//   mid-frame in the very data they write. It hands its status over and
//   waits; the game's thread takes it at its next pass of the loop
//   (answer()), says the last words and ends the process with that status.
//   When the game's thread does not take it within kAnswerBound (it may be
//   held up: a message box waiting for the player, a call that waits on the
//   exiting thread itself), the exiting thread ends the process alone,
//   flushed, without the last words. Once taken, the thread waits for as
//   long as the last words take (a save's fsync may take seconds). A second
//   thread that exits meanwhile only waits: the first exit() decides the
//   status.
//
// The hook: the platform library defines exit() itself, and the executable
// exports it, so that it stands in for glibc's for the program and every
// library it loads; unarmed it hands over to glibc's own. glibc's internal
// calls (error(), err(), a return from main) bypass the symbol; on the
// game's thread a thread_local sentinel catches those, its destructor being
// the first thing glibc's exit() runs, before any handler or static
// destructor. On another thread they end the process as they ever did.
class ExitWatch {
public:
    // From now on, in this process (called on the main thread, the game's;
    // elsewhere it does nothing).
    static void arm();
    // exit() ends the process as it ever did; an exit() on another thread
    // that is waiting for the game's thread is answered first (the last
    // words said, the process ended with its status).
    static void disarm();
    // On the game's thread, between frames: an exit() waiting on another
    // thread ends the process here, the last words said.
    static void answer();
    // What runs once, on the game's thread, before an exit() while armed
    // ends the process.
    static void setLastWords(std::function<void()> lastWords);

    // How long an exit() on another thread waits for the game's thread to
    // take it. The loop passes at least every 100 ms plus a frame's work;
    // a frame that takes seconds (a level built under heavy load) still
    // gets its save written, while a game's thread that cannot answer
    // holds the process up for no longer than this.
    static constexpr std::chrono::milliseconds kAnswerBound{5000};
    // Tests set it: short where the game's thread never answers, long
    // where it must answer however loaded the machine.
    static void setAnswerBound(std::chrono::milliseconds bound);
};

} // namespace platform::detail
