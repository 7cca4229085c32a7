/*
 * Wraps a cairo image surface and its drawing context for the picture code. roundedRect and circle
 * only add to the current path, so the caller must fill or stroke it afterwards, while arrowHead
 * and text draw at once and discard whatever path was pending. Everything is painted with the
 * source last set by color, and savePng writes out the result.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorvane::gen {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Cairo reports failure through an error object rather than a null pointer, so the status can
    // be tested after the context has been created on it.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a picture of " + std::to_string(width) + "x" + std::to_string(height));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::color(uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr_, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void Canvas::roundedRect(double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap; a 100x40 box asked
    // for 36 gets 20, which gives semicircular ends.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo_arc would draw a line from the previous shape's current point
    // to this one.
    cairo_new_sub_path(cr_);
    // The arcs run clockwise from the top right corner, and cairo joins each to the next with the
    // straight edge between them.
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::circle(double cx, double cy, double r) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr_);
}

void Canvas::arrowHead(double x, double y, double angle, double length, double width) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Base corners sit `length` behind the tip, `width`/2 either side.
    const double bx = x - c * length, by = y - s * length;
    cairo_save(cr_);
    // The path is not part of what cairo_save keeps, so an unfinished shape has to be filled or
    // stroked before calling this.
    cairo_new_path(cr_);
    cairo_move_to(cr_, x, y);
    cairo_line_to(cr_, bx - s * width / 2, by + c * width / 2);
    cairo_line_to(cr_, bx + s * width / 2, by - c * width / 2);
    cairo_close_path(cr_);
    cairo_set_line_width(cr_, length * 0.18);
    // The fill keeps the path so that the stroke can round its corners; that outline reaches 0.09
    // of the length beyond the given triangle.
    cairo_fill_preserve(cr_);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::text(const std::string& s, double cx, double cy, double size, bool bold, const char* family,
                  double maxWidth) {
    cairo_select_font_face(cr_, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    if (maxWidth > 0 && ext.width > maxWidth) {
        // Scaling by the ratio brings the width down to the limit: size 100 measuring 400 against
        // 300 becomes 75. The extents are measured again because the centring below uses them.
        cairo_set_font_size(cr_, size * maxWidth / ext.width);
        cairo_text_extents(cr_, s.c_str(), &ext);
    }
    // Centre the ink, not the advance box, so capitals sit in the middle.
    cairo_move_to(cr_, cx - ext.x_bearing - ext.width / 2, cy - ext.y_bearing - ext.height / 2);
    cairo_show_text(cr_, s.c_str());
    // cairo_show_text leaves a current point after the last glyph, which the next path would
    // otherwise start from.
    cairo_new_path(cr_);
}

void Canvas::savePng(const std::string& file) {
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file);
}

} // namespace quorvane::gen
