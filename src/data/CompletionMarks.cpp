/*
 * Counts up one atomic shared by all marks, starting at 1.
 */
#include "data/CompletionMarks.h"

#include <atomic>

std::uint64_t CompletionMarks::nextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
