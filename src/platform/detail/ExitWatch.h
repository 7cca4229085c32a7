#pragma once

#include <functional>

namespace platform::detail {

// exit() called while the application is open (by a library such as Xlib
// or a sound or font library, or by any code inside a frame) would run the
// static destructors underneath the frame it interrupts: they free the
// display tree, the window and the application's own state in an order
// nobody chose, while the others' destructors still reach into what is
// gone, and glibc aborts the process on a corrupted heap.
//
// While armed, exit() on the game's thread instead keeps what the program
// keeps (its last words: the save) and ends the process at once with the
// status exit() was given, the output flushed and no static destructor
// run. The thread's own thread_local objects are destroyed first, as the
// language has it; they hold only scratch buffers and caches of their own.
//
// The hook: the destructors of the calling thread's thread_local objects
// are the first thing exit() runs, before any handler or static
// destructor. A sentinel among them registers a handler there and then,
// which, being the last registered, runs before all the others.
class ExitWatch {
public:
    // From now on, on the calling thread (the main thread only; elsewhere
    // it does nothing).
    static void arm();
    // exit() ends the process as it ever did.
    static void disarm();
    // What runs once, before an exit() while armed ends the process.
    static void setLastWords(std::function<void()> lastWords);
};

} // namespace platform::detail
