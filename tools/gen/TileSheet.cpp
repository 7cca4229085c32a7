// The small tile sheet: one square per tile code, code c in column c mod 5
// and row c div 5, drawn like the editor's full-size sheet but at a third of
// the size. Each cell is drawn at the full 60-pixel scale and shrunk.
#include "Pictures.h"

#include <cmath>

namespace quorvane::gen {

namespace {

constexpr int kCell = 20;
constexpr double kTile = 60;  // the game's cell size, the drawing scale
constexpr const char* kLetters[7] = {"He", "H", "O", "N", "C", "P", "S"};

void floorCell(Canvas& c, uint32_t inner) {
    cairo_t* cr = c.cr();
    c.color(palette::background);
    cairo_rectangle(cr, 0, 0, kTile, kTile);
    cairo_fill(cr);
    c.color(inner);
    cairo_rectangle(cr, 3, 3, kTile - 6, kTile - 6);
    cairo_fill(cr);
}

// The player highlight: eight dashes round the atom.
void dashedRing(Canvas& c) {
    cairo_t* cr = c.cr();
    c.color(0x000000);
    cairo_set_line_width(cr, 4);
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        cairo_arc(cr, kTile / 2, kTile / 2, 23, a, a + 0.1 * M_PI);
        cairo_stroke(cr);
    }
}

void atom(Canvas& c, int element, bool player) {
    cairo_t* cr = c.cr();
    floorCell(c, palette::floor);
    c.color(palette::atoms[element]);
    c.circle(kTile / 2, kTile / 2, 23);
    cairo_fill(cr);
    if (player) {
        dashedRing(c);
    } else {
        c.color(0x000000);
        cairo_set_line_width(cr, 4);
        c.circle(kTile / 2, kTile / 2, 22.5);
        cairo_stroke(cr);
    }
    c.color(palette::ink);
    c.text(kLetters[element], kTile / 2, kTile / 2, element == 0 ? 24 : 32);
}

// Corner pieces are drawn larger than in the level: at a third of the size
// they would be barely a dot.
void corner(Canvas& c, int code) {
    cairo_t* cr = c.cr();
    cairo_translate(cr, kTile / 2, kTile / 2);
    cairo_scale(cr, 1.8, 1.8);
    cairo_translate(cr, -kTile / 2, -kTile / 2);
    const double m = kTile / 2, s = 0.5, d = 2;
    if (code == 11) {  // eraser
        c.color(0xFF0000);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, m - 6, m - 6);
        cairo_line_to(cr, m + 6, m + 6);
        cairo_move_to(cr, m - 6, m + 6);
        cairo_line_to(cr, m + 6, m - 6);
        cairo_stroke(cr);
    } else if (code == 12) {  // splitter
        const double l = s * 2 + 8;
        c.color(palette::splitter);
        cairo_rectangle(cr, m - d, m - l, 2 * d, 2 * l);
        cairo_rectangle(cr, m - l, m - d, 2 * l, 2 * d);
        c.circle(m, m, s + 3);
        cairo_fill(cr);
    } else if (code == 13) {  // bonder
        const double l = s + 5;
        c.color(palette::bonder);
        c.circle(m, m, s + 8);
        cairo_fill(cr);
        c.color(palette::white);
        cairo_rectangle(cr, m - d, m - l, 2 * d, 2 * l);
        cairo_rectangle(cr, m - l, m - d, 2 * l, 2 * d);
        cairo_fill(cr);
    } else {  // rotator
        c.color(palette::rotator);
        c.circle(m, m, s + 7);
        cairo_fill(cr);
        c.color(palette::background);
        c.circle(m, m, s * 0.5 + 2.5);
        cairo_fill(cr);
    }
}

void drawCode(Canvas& c, int code) {
    // Tile code to element and player flag; helium is 19 and 20.
    struct AtomCode { int code, element; bool player; };
    static const AtomCode atoms[] = {{1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, false},
                                     {6, 1, true},  {7, 2, true},  {8, 3, true},  {9, 4, true},
                                     {15, 5, false}, {16, 5, true}, {17, 6, false}, {18, 6, true},
                                     {19, 0, false}, {20, 0, true}};
    if (code == 0) return floorCell(c, palette::wall);
    if (code == 5) return floorCell(c, palette::floor);
    if (code == 10) {
        floorCell(c, palette::floor);
        return dashedRing(c);
    }
    if (code >= 11 && code <= 14) return corner(c, code);
    for (const auto& a : atoms)
        if (a.code == code) return atom(c, a.element, a.player);
}

void sheet(Canvas& c) {
    cairo_t* cr = c.cr();
    for (int code = 0; code < 30; ++code) {
        cairo_save(cr);
        cairo_rectangle(cr, (code % 5) * kCell, (code / 5) * kCell, kCell, kCell);
        cairo_clip(cr);
        cairo_translate(cr, (code % 5) * kCell, (code / 5) * kCell);
        cairo_scale(cr, kCell / kTile, kCell / kTile);
        drawCode(c, code);
        cairo_restore(cr);
    }
}

} // namespace

std::vector<Picture> tilePictures() {
    return {{"images/tiles-small.png", kCell * 5, kCell * 6, sheet}};
}

} // namespace quorvane::gen
