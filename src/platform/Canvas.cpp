/*
 * Pairs a cairo image surface with its drawing context, created together by make and destroyed
 * together by release, and adds helpers that limit drawing to pixel rectangles and lay down an
 * opaque background.
 */
#include "platform/detail/Canvas.h"

#include "platform/detail/LargeSurface.h"

namespace platform::detail {

bool Canvas::make(int w, int h, uint32_t* pixels, int stride) {
    release();
    // Given pixels, cairo draws straight into the caller's memory, which must outlive the surface;
    // stride is in bytes.
    cairo_surface_t* s = pixels ? cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                      CAIRO_FORMAT_ARGB32, w, h, stride)
                                : createImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    surface = s;
    cr = cairo_create(s);
    width = w;
    height = h;
    return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void Canvas::release() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
    width = height = 0;
}

void clipTo(cairo_t* cr, const std::vector<PixelRect>& areas) {
    cairo_identity_matrix(cr);
    // Cairo intersects each new clip with the current one, so the old clip has to go first. An
    // empty list leaves nothing drawable.
    cairo_reset_clip(cr);
    for (const auto& r : areas) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    cairo_clip(cr);
}

void paintBackground(cairo_t* cr, uint32_t rgb) {
    // Through cairo: its fill uses wide stores, several times quicker on a
    // full-HD frame than a plain loop over the pixels.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

} // namespace platform::detail
