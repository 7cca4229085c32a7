/*
 * Keeps finished ARGB32 rasters per thread so that a drawing asked for again with an equal key is
 * copied instead of painted. On a miss, fill paints straight into the caller's surface and then
 * stores a copy, replacing the entry unused the longest once kKept are held. The store owns its
 * surfaces and destroys them itself.
 */
#include "platform/detail/DrawingRasters.h"

#include <cstring>

#include "platform/detail/KeyHash.h"
#include "platform/detail/LargeSurface.h"

namespace platform::detail {

namespace {

// Copies the pixels of one ARGB32 surface into another of the same size.
void copyPixels(cairo_surface_t* from, cairo_surface_t* to) {
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const unsigned char* src = cairo_image_surface_get_data(from);
    unsigned char* dst = cairo_image_surface_get_data(to);
    const int fromStride = cairo_image_surface_get_stride(from), toStride = cairo_image_surface_get_stride(to);
    // Four bytes a pixel, copied row by row because the two strides may differ.
    const size_t row = size_t(cairo_image_surface_get_width(to)) * 4;
    for (int y = 0, h = cairo_image_surface_get_height(to); y < h; ++y)
        std::memcpy(dst + size_t(y) * size_t(toStride), src + size_t(y) * size_t(fromStride), row);
    cairo_surface_mark_dirty(to);
}

bool plainOfSize(cairo_surface_t* s, int w, int h) {
    return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32 && cairo_image_surface_get_width(s) == w &&
           cairo_image_surface_get_height(s) == h && cairo_image_surface_get_data(s);
}

} // namespace

DrawingRasters& DrawingRasters::local() {
    thread_local DrawingRasters store;
    return store;
}

DrawingRasters::~DrawingRasters() { clear(); }

void DrawingRasters::clear() {
    for (Entry& e : entries_) cairo_surface_destroy(e.surface);
    entries_.clear();
}

uint64_t DrawingRasters::hashOf(const Key& key) {
    const Matrix& m = key.toPicture;
    return KeyHash()
        .add(key.content)
        .add(m.a).add(m.b).add(m.c).add(m.d).add(m.tx).add(m.ty)
        .add(key.colorTransform)
        .add(uint64_t(uint32_t(key.width)) << 32 | uint32_t(key.height))
        .value();
}

bool DrawingRasters::fill(const Key& key, cairo_surface_t* into, const std::function<void(cairo_t*)>& draw) {
    // The product is taken in 64 bits, as 70000 by 70000 would overflow an int.
    if (key.width < 1 || key.height < 1 || (long long)key.width * key.height > kLargest ||
        !plainOfSize(into, key.width, key.height))
        return false;
    const uint64_t hash = hashOf(key);
    ++clock_;
    // The hash rules entries out cheaply; the full key guards against two keys that share a hash.
    for (Entry& e : entries_)
        if (e.hash == hash && e.key == key) {
            e.used = clock_;
            copyPixels(e.surface, into);
            return true;
        }
    // The drawing lands on whatever into already holds, and that goes into the stored copy too, so
    // into must come in blank unless draw covers it.
    cairo_t* cr = cairo_create(into);
    draw(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!drawn) return false;
    // Kept in place of the least recently used raster once the store is
    // full, its surface reused where it has the size.
    Entry* slot = nullptr;
    if (entries_.size() < kKept) {
        slot = &entries_.emplace_back();
    } else {
        slot = &entries_.front();
        for (Entry& e : entries_)
            if (e.used < slot->used) slot = &e;
    }
    if (!plainOfSize(slot->surface, key.width, key.height)) {
        if (slot->surface) cairo_surface_destroy(slot->surface);
        slot->surface = createImageSurface(CAIRO_FORMAT_ARGB32, key.width, key.height);
        if (!plainOfSize(slot->surface, key.width, key.height)) {
            // Without a surface the raster cannot be kept, but into already has it, so the call
            // still succeeds. The last entry fills the gap, as order in the store means nothing.
            cairo_surface_destroy(slot->surface);
            *slot = entries_.back();
            entries_.pop_back();
            return true;
        }
    }
    copyPixels(into, slot->surface);
    slot->key = key;
    slot->hash = hash;
    slot->used = clock_;
    return true;
}

} // namespace platform::detail
