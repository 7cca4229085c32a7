#include "platform/PixelAllocator.h"

#include <cstdlib>

#include <sys/mman.h>

namespace platform::detail {

namespace {
// From this size on, blocks are mapped straight from the system: mapped
// pages read as zero and only become real memory when written. Smaller
// blocks come zeroed from the heap.
constexpr std::size_t kMappedFrom = 256 * 1024;
} // namespace

void* allocateZeroed(std::size_t bytes) {
    if (bytes >= kMappedFrom) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    void* p = std::calloc(1, bytes > 0 ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void releaseZeroed(void* p, std::size_t bytes) noexcept {
    if (p && bytes >= kMappedFrom)
        munmap(p, bytes);
    else
        std::free(p);
}

} // namespace platform::detail
