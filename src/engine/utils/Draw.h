#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Dynamic.h"
#include "platform/Point.h"

namespace platform {
class BitmapData;
}

namespace net::reruveruz {
class Entity;
class Graphic;
} // namespace net::reruveruz

namespace net::reruveruz::utils {

// Immediate drawing into a target bitmap seen through a camera. By default
// the target is the screen buffer FP.buffer and the camera FP.camera; the
// engine resets to them at construction and before every render.
struct Draw {
    // Platform blend mode name for vector shapes; null draws normally.
    static std::optional<std::string> blend;

    // A null camera means the fixed origin FP.zero (coordinates are then
    // target pixels). The camera point itself is held, so later moves of it
    // take effect at once.
    static void setTarget(std::shared_ptr<platform::BitmapData> target,
                          std::shared_ptr<const platform::Point> camera = nullptr,
                          std::optional<std::string> blend = std::nullopt);
    static void resetTarget();

    // Colours are 0xAARRGGBB; where an alpha is given, it replaces the
    // colour's own alpha byte. Pixel primitives (line, circle, opaque rect
    // and hit boxes) write pixels and ignore the blend mode; the others are
    // vector shapes drawn through the scratch sprite with the blend mode.

    // One-pixel line, both end points included.
    static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color = 0xFFFFFF, double alpha = 1);
    static void linePlus(double x1, double y1, double x2, double y2, uint32_t color = 0xFF000000, double alpha = 1,
                         double thick = 1);
    // Opaque without a blend mode (or with overwrite, which replaces the
    // pixels, alpha included): written pixels; otherwise a vector fill.
    static void rect(double x, double y, double width, double height, uint32_t color = 0xFFFFFF, double alpha = 1,
                     bool overwrite = false);
    static void rectPlus(double x, double y, double width, double height, uint32_t color = 0xFFFFFF,
                         double alpha = 1, bool fill = true, double thick = 1, double radius = 0);
    // One-pixel circle outline (midpoint algorithm), always opaque.
    static void circle(int32_t x, int32_t y, int32_t radius, uint32_t color = 0xFFFFFF);
    static void circlePlus(double x, double y, double radius, uint32_t color = 0xFFFFFF, double alpha = 1,
                           bool fill = true, double thick = 1);
    // Centred on (x, y), turned anticlockwise by angle degrees.
    static void ellipse(double x, double y, double width, double height, uint32_t color = 0xFFFFFF,
                        double alpha = 1, bool fill = true, double thick = 1, double angle = 0);
    // The entity's hit box: a one-pixel opaque outline snapped to whole
    // pixels, or a filled rectangle.
    static void hitbox(const Entity& e, bool outline = true, uint32_t color = 0xFFFFFF, double alpha = 1);
    // Quadratic curve from (x1, y1) to (x3, y3) with control point (x2, y2).
    static void curve(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t color = 0,
                      double alpha = 1, double thick = 1);
    static void graphic(Graphic& g, int32_t x = 0, int32_t y = 0);
    static void entity(Entity& e, int32_t x = 0, int32_t y = 0, bool addEntityPosition = false);
    // Builds a Text with these options (a width, or an object of text
    // settings) and draws it; nothing is cached.
    static void text(const std::string& text, double x = 0, double y = 0, const Dynamic& options = Dynamic());

    static std::shared_ptr<platform::BitmapData> _target;
    static std::shared_ptr<const platform::Point> _camera;
};

} // namespace net::reruveruz::utils
