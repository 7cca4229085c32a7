#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace platform {

namespace detail {
// Zeroed memory of `bytes` bytes; throws std::bad_alloc when there is none.
void* allocateZeroed(std::size_t bytes);
void releaseZeroed(void* p, std::size_t bytes) noexcept;
} // namespace detail

// Storage for bitmap pixels: memory that starts out zeroed, taken from the
// operating system page by page as it is first written. A large bitmap
// filled with transparent black (the engine's full-screen buffers, say)
// therefore costs nothing until something is drawn into it. Elements the
// vector makes without a value are left as the memory has them: zero.
template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(detail::allocateZeroed(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { detail::releaseZeroed(p, n * sizeof(T)); }

    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace platform
