// The strip of on-screen button pictures. The buttons tint their picture by
// multiplying it with a colour, so the glyphs are white on transparent.
// Cell order is fixed by the callers: 0 leave/close/clear, 1 undo, 2 redo,
// 3 reset, 4 test play.
#include "Pictures.h"

#include <cmath>

namespace quorvane::gen {

namespace {

constexpr int kCell = 128;
constexpr double kStroke = 15;

void cross(Canvas& c, double ox) {
    cairo_t* cr = c.cr();
    const double a = 38, b = kCell - 38;
    cairo_set_line_width(cr, kStroke);
    cairo_move_to(cr, ox + a, a);
    cairo_line_to(cr, ox + b, b);
    cairo_move_to(cr, ox + b, a);
    cairo_line_to(cr, ox + a, b);
    cairo_stroke(cr);
}

// An open circular arrow: `mirror` turns undo into redo.
void curvedArrow(Canvas& c, double ox, bool mirror) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, ox + kCell / 2.0, kCell / 2.0 + 4);
    if (mirror) cairo_scale(cr, -1, 1);
    const double r = 32;
    const double start = M_PI / 4, end = M_PI;  // anticlockwise on screen, over the top
    cairo_set_line_width(cr, kStroke);
    cairo_arc_negative(cr, 0, 0, r, start, end + 0.35);
    cairo_stroke(cr);
    // The head points along the direction of travel at the arc's end: down.
    c.arrowHead(-r, 14, M_PI / 2, 26, 40);
    cairo_restore(cr);
}

// Back to the start: a bar and two triangles pointing left.
void rewind(Canvas& c, double ox) {
    cairo_t* cr = c.cr();
    const double cy = kCell / 2.0;
    cairo_set_line_width(cr, kStroke);
    cairo_move_to(cr, ox + 30, cy - 28);
    cairo_line_to(cr, ox + 30, cy + 28);
    cairo_stroke(cr);
    c.arrowHead(ox + 44, cy, M_PI, 34, 56);
    c.arrowHead(ox + 76, cy, M_PI, 34, 56);
}

void play(Canvas& c, double ox) {
    c.arrowHead(ox + 96, kCell / 2.0, 0, 58, 66);
}

} // namespace

std::vector<Picture> buttonPictures() {
    return {{"images/buttons.png", kCell * 5, kCell, [](Canvas& c) {
                 c.color(palette::white);
                 cross(c, 0);
                 curvedArrow(c, kCell, false);
                 curvedArrow(c, kCell * 2, true);
                 rewind(c, kCell * 3);
                 play(c, kCell * 4);
             }}};
}

} // namespace quorvane::gen
