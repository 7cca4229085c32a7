// The level's emblems and the touch arrow. The emblems are drawn in the
// game's dark ink on transparent; the level shows them faint or over an atom.
#include "Pictures.h"

#include <cmath>

namespace quorvane::gen {

namespace {

// Thirteen hydrogen levels make the emblem, so thirteen dots ring it.
constexpr int kDots = 13;

void ringOfDots(Canvas& c, double cx, double cy, double r, double dot) {
    for (int i = 0; i < kDots; ++i) {
        const double a = -M_PI / 2 + 2 * M_PI * i / kDots;
        c.circle(cx + r * std::cos(a), cy + r * std::sin(a), dot);
    }
    cairo_fill(c.cr());
}

// Two hydrogen atoms and their bond.
void hydrogenPair(Canvas& c, double cx, double cy, double spread, double atom, double bond) {
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, bond);
    cairo_move_to(cr, cx - spread, cy);
    cairo_line_to(cr, cx + spread, cy);
    cairo_stroke(cr);
    c.circle(cx - spread, cy, atom);
    c.circle(cx + spread, cy, atom);
    cairo_fill(cr);
}

void sigil(Canvas& c) {
    const double s = c.width(), m = s / 2;
    cairo_t* cr = c.cr();
    c.color(palette::ink);
    cairo_set_line_width(cr, s * 0.03);
    c.circle(m, m, s * 0.46);
    cairo_stroke(cr);
    ringOfDots(c, m, m, s * 0.385, s * 0.024);
    cairo_set_line_width(cr, s * 0.014);
    c.circle(m, m, s * 0.31);
    cairo_stroke(cr);
    hydrogenPair(c, m, m, s * 0.155, s * 0.1, s * 0.045);
}

// The emblem on a solved hydrogen atom: it replaces the letter inside the
// disc, so it keeps clear of the disc's outline.
void sigilSolution(Canvas& c) {
    const double s = c.width(), m = s / 2;
    cairo_t* cr = c.cr();
    c.color(palette::ink);
    ringOfDots(c, m, m, s * 0.37, s * 0.035);
    cairo_set_line_width(cr, s * 0.04);
    c.circle(m, m, s * 0.27);
    cairo_stroke(cr);
    hydrogenPair(c, m, m, s * 0.12, s * 0.085, s * 0.05);
}

// The alternative emblem: a ring of six with a circle inside.
void notSigil(Canvas& c) {
    const double s = c.width(), m = s / 2;
    cairo_t* cr = c.cr();
    c.color(palette::ink);
    cairo_set_line_width(cr, s * 0.04);
    for (int i = 0; i <= 6; ++i) {
        const double a = M_PI / 6 + M_PI / 3 * i;
        const double x = m + s * 0.42 * std::cos(a), y = m + s * 0.42 * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_line_width(cr, s * 0.03);
    c.circle(m, m, s * 0.24);
    cairo_stroke(cr);
}

// The touch arrow points right; the level turns copies of it for the
// other directions and squeezes it (0.15 wide, 0.2 high).
void arrow(Canvas& c) {
    const double s = c.width(), m = s / 2;
    cairo_t* cr = c.cr();
    c.color(palette::prompt);
    cairo_set_line_width(cr, s * 0.17);
    cairo_move_to(cr, s * 0.16, m);
    cairo_line_to(cr, s * 0.55, m);
    cairo_stroke(cr);
    c.arrowHead(s * 0.88, m, 0, s * 0.36, s * 0.62);
}

} // namespace

std::vector<Picture> emblemPictures() {
    return {
        {"images/sigil.png", 256, 256, sigil},
        {"images/not-sigil.png", 256, 256, notSigil},
        {"images/sigil-solution.png", 128, 128, sigilSolution},
        {"images/arrow.png", 256, 256, arrow},
    };
}

} // namespace quorvane::gen
