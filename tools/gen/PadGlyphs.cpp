// Pad button pictures: our own neutral glyphs, one grey body per button with
// a white mark. Drawn at 128 pixels and again at 256 for the large set (the
// callers scale both down to a few dozen pixels).
#include "Pictures.h"

#include <cmath>

namespace quorvane::gen {

namespace {

void faceButton(Canvas& c, const char* letter) {
    const double s = c.width();
    c.color(palette::glyph);
    c.circle(s / 2, s / 2, s * 0.45);
    cairo_fill(c.cr());
    c.color(palette::white);
    c.text(letter, s / 2, s / 2, s * 0.56);
}

// A shoulder bumper: a wide bar whose outer upper corner is rounded more.
void bumper(Canvas& c, const char* label, bool right) {
    const double s = c.width();
    cairo_t* cr = c.cr();
    cairo_save(cr);
    if (right) {
        cairo_translate(cr, s, 0);
        cairo_scale(cr, -1, 1);
    }
    const double x = s * 0.06, y = s * 0.27, w = s * 0.88, h = s * 0.46, r = s * 0.1, big = s * 0.3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + big, y + big, big, M_PI, 3 * M_PI / 2);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_close_path(cr);
    c.color(palette::glyph);
    cairo_fill(cr);
    cairo_restore(cr);
    c.color(palette::white);
    c.text(label, s / 2, s * 0.51, s * 0.3);
}

// A trigger: taller than wide, rounded on top, flat underneath.
void trigger(Canvas& c, const char* label) {
    const double s = c.width();
    cairo_t* cr = c.cr();
    const double w = s * 0.6, h = s * 0.86, x = (s - w) / 2, y = (s - h) / 2, r = s * 0.08;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w / 2, y + w / 2, w / 2, M_PI, 2 * M_PI);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_close_path(cr);
    c.color(palette::glyph);
    cairo_fill(cr);
    c.color(palette::white);
    c.text(label, s / 2, s * 0.58, s * 0.28);
}

// Back and start: a small pill with a triangle pointing away from the centre.
void pill(Canvas& c, bool pointsRight) {
    const double s = c.width();
    const double w = s * 0.82, h = s * 0.5;
    c.color(palette::glyph);
    c.roundedRect((s - w) / 2, (s - h) / 2, w, h, h / 2);
    cairo_fill(c.cr());
    c.color(palette::white);
    const double tip = pointsRight ? s * 0.64 : s * 0.36;
    c.arrowHead(tip, s / 2, pointsRight ? 0 : M_PI, s * 0.26, s * 0.3);
}

std::vector<Picture> padSet(const std::string& folder, int size) {
    auto face = [](const char* l) { return [l](Canvas& c) { faceButton(c, l); }; };
    return {
        {folder + "a.png", size, size, face("A")},
        {folder + "b.png", size, size, face("B")},
        {folder + "x.png", size, size, face("X")},
        {folder + "y.png", size, size, face("Y")},
        {folder + "back.png", size, size, [](Canvas& c) { pill(c, false); }},
        {folder + "start.png", size, size, [](Canvas& c) { pill(c, true); }},
        {folder + "lb.png", size, size, [](Canvas& c) { bumper(c, "LB", false); }},
        {folder + "rb.png", size, size, [](Canvas& c) { bumper(c, "RB", true); }},
        {folder + "lt.png", size, size, [](Canvas& c) { trigger(c, "LT"); }},
        {folder + "rt.png", size, size, [](Canvas& c) { trigger(c, "RT"); }},
    };
}

} // namespace

std::vector<Picture> padPictures() {
    auto small = padSet("images/xbox/", 128);
    auto large = padSet("images/xbox/large/", 256);
    small.insert(small.end(), large.begin(), large.end());
    return small;
}

} // namespace quorvane::gen
