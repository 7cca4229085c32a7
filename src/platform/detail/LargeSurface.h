#pragma once

// Platform-internal: image surfaces for large pictures.

#include <cairo.h>

namespace platform::detail {

// A cleared image surface, like cairo_image_surface_create. From a few
// megabytes on, its pixels lie on large memory pages: composing a frame
// reads and writes scattered rows of such pictures, and on small pages most
// of those rows cost a miss in the processor's address cache.
cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height);

} // namespace platform::detail
