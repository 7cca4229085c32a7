#pragma once

// Platform-internal: work done on a thread of its own while frames are shown.

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::detail {

// Lets the calling thread yield the processor to the frames: on a busy
// machine the loop's thread is served first. Nothing happens where the
// system does not allow it.
inline void yieldToFrames() {
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now < 10) setpriority(PRIO_PROCESS, thread, 10);
}

} // namespace platform::detail
