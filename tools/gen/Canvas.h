#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace quorvane::gen {

// A transparent ARGB picture with the few drawing helpers the generated
// pictures share. Colours are 0xRRGGBB with a separate opacity, as in the game.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() { return cr_; }
    cairo_surface_t* surface() { return surface_; }

    void color(uint32_t rgb, double alpha = 1.0);
    void roundedRect(double x, double y, double w, double h, double r);
    void circle(double cx, double cy, double r);
    // A filled triangle pointing along `angle` (radians, cairo's clockwise
    // sense), its tip at (x, y), with softened corners.
    void arrowHead(double x, double y, double angle, double length, double width);
    // Centred text in the toy font API; fonts come from the game's fonts
    // (see GameFonts.h).
    // A text wider than maxWidth (when above 0) is set smaller to fit.
    void text(const std::string& s, double cx, double cy, double size, bool bold = true,
              const char* family = "Quicksand", double maxWidth = 0);

    // Writes the picture; throws std::runtime_error on failure.
    void savePng(const std::string& file);

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

} // namespace quorvane::gen
