// The two trade-show banners of the trailer cards. Neutral placeholders of
// our own: a badge with a word, nothing taken from any event's artwork.
#include "Pictures.h"

#include <cmath>

namespace quorvane::gen {

namespace {

void star(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the full radius and 0.45 of it, giving
        // five tips. The walk starts at -90 degrees, which is straight up because y grows
        // downwards.
        const double a = -M_PI / 2 + M_PI * i / 5, rr = i % 2 ? r * 0.45 : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void expoBanner(Canvas& c) {
    const double w = c.width(), h = c.height();
    c.color(0x3A3A3A);
    c.roundedRect(8, 8, w - 16, h - 16, 36);
    cairo_fill(c.cr());
    c.color(palette::atoms[4]);
    // At 512x256 the star is centred at x = 92 with radius 56, so it ends before 149. The word is
    // centred at 307 and at most 307 wide, so it starts no further left than 153.
    star(c, w * 0.18, h / 2, h * 0.22);
    c.color(palette::background);
    c.text("EXPO", w * 0.6, h / 2, h * 0.42, true, "Quicksand", w * 0.6);
}

void showcaseBanner(Canvas& c) {
    const double w = c.width(), h = c.height();
    cairo_t* cr = c.cr();
    c.color(palette::atoms[2]);
    c.roundedRect(8, 8, w - 16, h - 16, 36);
    cairo_fill(cr);
    c.color(palette::background);
    c.circle(h / 2, h / 2, h * 0.32);
    cairo_fill(cr);
    c.color(0x3A3A3A);
    c.text("10", h / 2, h / 2, h * 0.34);
    c.color(palette::background);
    // The word gets the space right of the disc: at 512x256 the disc ends near x = 210 and the
    // text runs from 230 to 472 at most.
    const double left = h * 0.9, right = w - 40;
    c.text("SHOWCASE", (left + right) / 2, h / 2, h * 0.2, true, "Quicksand", right - left);
}

} // namespace

std::vector<Picture> bannerPictures() {
    return {
        {"images/eurogamer.png", 512, 256, expoBanner},
        {"images/pax10.png", 512, 256, showcaseBanner},
    };
}

} // namespace quorvane::gen
