// The debug console's button pictures: small white glyphs that sit on the
// console's dark, 20-pixel-high button strip; and its logo, which the
// console names but does not show.
#include "Pictures.h"

#include <array>
#include <cmath>

namespace quorvane::gen {

namespace {

constexpr int kSize = 16;

void debugView(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, 1.6);
    c.circle(8, 8, 4.5);
    cairo_stroke(cr);
    for (auto [x0, y0, x1, y1] : {std::array<double, 4>{8, 1, 8, 3.5}, {8, 12.5, 8, 15}, {1, 8, 3.5, 8}, {12.5, 8, 15, 8}}) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    }
    cairo_stroke(cr);
}

void outputView(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_set_line_width(cr, 2);
    const double ends[] = {14, 11, 14, 9};
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, 2, 2.5 + i * 3.7);
        cairo_line_to(cr, ends[i], 2.5 + i * 3.7);
    }
    cairo_stroke(cr);
}

void play(Canvas& c) {
    c.arrowHead(13.5, 8, 0, 10, 11);
}

void pause(Canvas& c) {
    c.roundedRect(3, 2.5, 3.6, 11, 1);
    c.roundedRect(9.4, 2.5, 3.6, 11, 1);
    cairo_fill(c.cr());
}

void step(Canvas& c) {
    c.arrowHead(10, 8, 0, 8, 11);
    c.roundedRect(11.5, 2.5, 2.6, 11, 1);
    cairo_fill(c.cr());
}

// An atom: a nucleus and one orbit, as on the game's emblems.
void logo(Canvas& c) {
    cairo_t* cr = c.cr();
    c.circle(8, 8, 2.6);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.4);
    cairo_save(cr);
    cairo_translate(cr, 8, 8);
    cairo_scale(cr, 1, 0.45);
    cairo_arc(cr, 0, 0, 6.6, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
}

Picture glyph(const char* path, void (*draw)(Canvas&)) {
    return {path, kSize, kSize, [draw](Canvas& c) {
                c.color(palette::white);
                draw(c);
            }};
}

} // namespace

std::vector<Picture> consolePictures() {
    return {
        glyph("images/console_debug.png", debugView),
        glyph("images/console_output.png", outputView),
        glyph("images/console_play.png", play),
        glyph("images/console_pause.png", pause),
        glyph("images/console_step.png", step),
        glyph("images/console_logo.png", logo),
    };
}

} // namespace quorvane::gen
