/*
 * Creates cairo image surfaces, backing those of at least 2 MiB with aligned memory that can use
 * large pages. Smaller ones, and any whose special setup fails, are left to cairo's own
 * allocation.
 */
#include "platform/detail/LargeSurface.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform::detail {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

struct Mapping {
    void* base;
    size_t length;
};

// Cairo identifies user data by the key's address, so its contents don't matter.
const cairo_user_data_key_t kMappingKey{};

// Cairo runs this when the surface is destroyed. It needs the mapping's original base, as the
// pixels usually start further in.
void unmap(void* data) {
    auto* m = static_cast<Mapping*>(data);
    munmap(m->base, m->length);
    delete m;
}

} // namespace

cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    if (stride <= 0 || height <= 0 || size_t(stride) * size_t(height) < kLargePage)
        return cairo_image_surface_create(format, width, height);
    const size_t bytes = size_t(stride) * size_t(height);
    // Mapped pages read as zero; one large page more leaves room to start
    // the pixels on a large page's edge.
    const size_t length = bytes + kLargePage;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return cairo_image_surface_create(format, width, height);
    // Rounds up to the next 2 MiB edge: a base of 0x201000 gives 0x400000.
    auto* start = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(base) + kLargePage - 1) &
                                                   ~uintptr_t(kLargePage - 1));
    madvise(start, bytes, MADV_HUGEPAGE); // a hint: without it the pixels work the same
    cairo_surface_t* s = cairo_image_surface_create_for_data(start, format, width, height, stride);
    auto* mapping = new Mapping{base, length};
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kMappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        // The callback was never attached, so the mapping is released by hand, after the surface
        // that points into it.
        cairo_surface_destroy(s);
        unmap(mapping);
        return cairo_image_surface_create(format, width, height);
    }
    return s;
}

} // namespace platform::detail
