/*
 * Draws lines, shapes, graphics and text into one static target bitmap, shifted by a static
 * camera. setTarget() or resetTarget() has to choose both first; until then the drawing calls do
 * nothing. Some routines write pixels straight into the target and ignore the blend mode, while
 * others describe a vector shape on the shared FP sprite, which drawShape() then draws with the
 * blend mode. FP's rectangle, points and matrix serve as scratch space and are overwritten along
 * the way.
 */
#include "engine/utils/Draw.h"

#include <cmath>
#include <cstdlib>

#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/Graphic.h"
#include "engine/IntMath.h"
#include "engine/graphics/Text.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Sprite.h"

namespace net::reruveruz::utils {

std::optional<std::string> Draw::blend;
std::shared_ptr<platform::BitmapData> Draw::_target;
// Held by pointer and read on each drawing call, so a camera that moves after setTarget() is
// followed.
std::shared_ptr<const platform::Point> Draw::_camera;

void Draw::setTarget(std::shared_ptr<platform::BitmapData> target, std::shared_ptr<const platform::Point> camera,
                     std::optional<std::string> blendMode) {
    _target = std::move(target);
    // FP.zero is a static that is never freed: held without ownership.
    _camera = camera ? std::move(camera) : std::shared_ptr<const platform::Point>(std::shared_ptr<void>(), &FP::zero);
    blend = std::move(blendMode);
}

void Draw::resetTarget() {
    // This takes the current buffer; if FP::buffer is later replaced, drawing continues into the
    // old one until this is called again.
    _target = FP::buffer;
    _camera = FP::camera;
    blend = std::nullopt;
}

namespace {

// An alpha 0..1 as the byte the pixel primitives write (only its low 8 bits).
uint32_t alphaByte(double alpha) { return static_cast<uint32_t>(detail::round(alpha * 255)) & 0xFF; }

// One sprite serves all vector routines, so each must call clear() first or the previous shape
// would be drawn again.
platform::Graphics& shapes() { return FP::sprite->graphics(); }

} // namespace

// The vector shape described on the scratch sprite, drawn into the target.
static void drawShape(platform::BitmapData& target, const platform::Matrix* matrix = nullptr) {
    target.draw(*FP::sprite, matrix, nullptr, Draw::blend.value_or(""), nullptr, false);
}

void Draw::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, double alpha) {
    if (!_target || !_camera) return;
    // Alpha 0.2 becomes 51, or 0x33 in the top byte. Pixels are replaced, not mixed, so a
    // translucent line stores its own alpha in the target.
    const uint32_t argb = alphaByte(alpha) << 24 | (color & 0xFFFFFF);
    const int64_t cx = detail::round(_camera->x), cy = detail::round(_camera->y);
    // Whole-pixel camera-relative coordinates, in 64 bits so nothing overflows.
    const int64_t ax = x1 - cx, ay = y1 - cy, bx = x2 - cx, by = y2 - cy;
    platform::BitmapData& t = *_target;
    auto put = [&t, argb](int64_t px, int64_t py) {
        if (px >= INT32_MIN && px <= INT32_MAX && py >= INT32_MIN && py <= INT32_MAX)
            t.setPixel32(static_cast<int>(px), static_cast<int>(py), argb);
    };
    const int64_t dx = std::llabs(bx - ax), dy = std::llabs(by - ay);
    const int64_t stepX = ax < bx ? 1 : -1, stepY = ay < by ? 1 : -1;
    if (dx == 0 && dy == 0) {
        put(ax, ay);
        return;
    }
    if (dx == 0) {
        // The loop stops short of the end point, which is then put separately, so each pixel is
        // written once.
        for (int64_t y = ay; y != by; y += stepY) put(ax, y);
        put(bx, by);
        return;
    }
    if (dy == 0) {
        for (int64_t x = ax; x != bx; x += stepX) put(x, ay);
        put(bx, by);
        return;
    }
    // The error starts at one half so that sideways steps fall midway between pixels. From (0, 0)
    // to (4, 2) the slope is 0.5 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
    double e = 0.5;
    int64_t x = ax, y = ay;
    if (dx > dy) {
        const double slope = static_cast<double>(dy) / static_cast<double>(dx);
        while (x != bx) {
            put(x, y);
            e += slope;
            x += stepX;
            if (e >= 1) {
                y += stepY;
                e -= 1;
            }
        }
    } else {
        // Exact diagonals also come here: with slope 1 the error passes 1 on every row, so x and y
        // step together.
        const double slope = static_cast<double>(dx) / static_cast<double>(dy);
        while (y != by) {
            put(x, y);
            e += slope;
            y += stepY;
            if (e >= 1) {
                x += stepX;
                e -= 1;
            }
        }
    }
    put(bx, by);
}

void Draw::linePlus(double x1, double y1, double x2, double y2, uint32_t color, double alpha, double thick) {
    if (!_target || !_camera) return;
    platform::Graphics& g = shapes();
    g.clear();
    g.lineStyle(thick, color & 0xFFFFFF, alpha, false, "none");
    // Unlike in line(), the camera is subtracted without rounding, so the stroke can lie between
    // pixels.
    g.moveTo(x1 - _camera->x, y1 - _camera->y);
    g.lineTo(x2 - _camera->x, y2 - _camera->y);
    drawShape(*_target);
}

void Draw::rect(double x, double y, double width, double height, uint32_t color, double alpha, bool overwrite) {
    if (!_target || !_camera) return;
    // fillRect() replaces pixels, so a translucent or blended rectangle has to go through the
    // vector route to mix with what is there. With overwrite set, the colour and its alpha byte
    // replace the old pixels instead.
    if (!overwrite && (alpha < 1 || blend)) {
        platform::Graphics& g = shapes();
        g.clear();
        g.beginFill(color & 0xFFFFFF, alpha);
        g.drawRect(x - _camera->x, y - _camera->y, width, height);
        drawShape(*_target);
        return;
    }
    FP::rect.setTo(x - _camera->x, y - _camera->y, width, height);
    _target->fillRect(FP::rect, alphaByte(alpha) << 24 | (color & 0xFFFFFF));
}

void Draw::rectPlus(double x, double y, double width, double height, uint32_t color, double alpha, bool fill,
                    double thick, double radius) {
    if (!_target || !_camera) return;
    platform::Graphics& g = shapes();
    g.clear();
    // The thickness matters only for an outline, whose mitred joints keep the corners sharp.
    if (fill) g.beginFill(color & 0xFFFFFF, alpha);
    else g.lineStyle(thick, color & 0xFFFFFF, alpha, false, "normal", "", "miter");
    if (radius > 0) g.drawRoundRect(x - _camera->x, y - _camera->y, width, height, radius);
    else g.drawRect(x - _camera->x, y - _camera->y, width, height);
    drawShape(*_target);
}

void Draw::circle(int32_t x, int32_t y, int32_t radius, uint32_t color) {
    if (!_target || !_camera) return;
    const uint32_t argb = 0xFF000000 | (color & 0xFFFFFF);
    const int64_t cx = static_cast<int64_t>(x) - detail::round(_camera->x);
    const int64_t cy = static_cast<int64_t>(y) - detail::round(_camera->y);
    const int64_t r = radius;
    platform::BitmapData& t = *_target;
    auto put = [&t, argb](int64_t px, int64_t py) {
        if (px >= INT32_MIN && px <= INT32_MAX && py >= INT32_MIN && py <= INT32_MAX)
            t.setPixel32(static_cast<int>(px), static_cast<int>(py), argb);
    };
    // Midpoint circle in integers: f tells whether the next point would fall outside the circle,
    // and fx and fy are its running increments. Radius 3 yields (1, 3), then (2, 2), where xx
    // meets yy and the loop ends. With radius 0 the four puts below all land on the centre and the
    // loop does not run.
    int64_t f = 1 - r, fx = 1, fy = -2 * r, xx = 0, yy = r;
    put(cx, cy + r);
    put(cx, cy - r);
    put(cx + r, cy);
    put(cx - r, cy);
    while (xx < yy) {
        if (f >= 0) {
            yy -= 1;
            fy += 2;
            f += fy;
        }
        xx += 1;
        fx += 2;
        f += fx;
        // One computed point is mirrored into all eight octants, so the loop only has to cover an
        // eighth of the circle.
        put(cx + xx, cy + yy);
        put(cx - xx, cy + yy);
        put(cx + xx, cy - yy);
        put(cx - xx, cy - yy);
        put(cx + yy, cy + xx);
        put(cx - yy, cy + xx);
        put(cx + yy, cy - xx);
        put(cx - yy, cy - xx);
    }
}

void Draw::circlePlus(double x, double y, double radius, uint32_t color, double alpha, bool fill, double thick) {
    if (!_target || !_camera) return;
    platform::Graphics& g = shapes();
    g.clear();
    if (fill) {
        g.beginFill(color & 0xFFFFFF, alpha);
        g.drawCircle(x - _camera->x, y - _camera->y, radius);
        g.endFill();
    } else {
        g.lineStyle(thick, color & 0xFFFFFF, alpha);
        g.drawCircle(x - _camera->x, y - _camera->y, radius);
    }
    drawShape(*_target);
}

void Draw::ellipse(double x, double y, double width, double height, uint32_t color, double alpha, bool fill,
                   double thick, double angle) {
    if (!_target || !_camera) return;
    platform::Graphics& g = shapes();
    g.clear();
    if (fill) {
        g.beginFill(color & 0xFFFFFF, alpha);
        // Centred on (0, 0) so that the rotation below turns the ellipse about its own centre.
        // Translating before rotating would swing it around the target's corner instead.
        g.drawEllipse(-width / 2, -height / 2, width, height);
        g.endFill();
    } else {
        g.lineStyle(thick, color & 0xFFFFFF, alpha);
        g.drawEllipse(-width / 2, -height / 2, width, height);
    }
    FP::matrix.identity();
    FP::matrix.rotate(angle * FP::RAD);
    FP::matrix.translate(x - _camera->x, y - _camera->y);
    drawShape(*_target, &FP::matrix);
}

void Draw::hitbox(const Entity& e, bool outline, uint32_t color, double alpha) {
    if (!_target || !_camera) return;
    const uint32_t opaque = 0xFF000000 | (color & 0xFFFFFF);
    const double left = e.x - e.originX, top = e.y - e.originY;
    if (outline) {
        // Rounded once to whole pixels, so that the four one-pixel edges start from the same
        // corner: 10.5 becomes 11. The outline is opaque whatever alpha says.
        const double X = std::floor(left - _camera->x + 0.5), Y = std::floor(top - _camera->y + 0.5);
        FP::rect.setTo(X, Y, e.width, 1);
        _target->fillRect(FP::rect, opaque);
        // The last row lies inside the box: Y 10 and height 16 put it at 25.
        FP::rect.y += e.height - 1;
        _target->fillRect(FP::rect, opaque);
        FP::rect.setTo(X, Y, 1, e.height);
        _target->fillRect(FP::rect, opaque);
        FP::rect.x += e.width - 1;
        _target->fillRect(FP::rect, opaque);
        return;
    }
    // Only an opaque box without a blend mode can replace pixels directly; otherwise it is
    // composited as a vector shape.
    if (alpha >= 1 && !blend) {
        FP::rect.setTo(left - _camera->x, top - _camera->y, e.width, e.height);
        _target->fillRect(FP::rect, opaque);
        return;
    }
    platform::Graphics& g = shapes();
    g.clear();
    g.beginFill(color & 0xFFFFFF, alpha);
    g.drawRect(left - _camera->x, top - _camera->y, e.width, e.height);
    drawShape(*_target);
}

void Draw::curve(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t color, double alpha,
                 double thick) {
    if (!_target || !_camera) return;
    platform::Graphics& g = shapes();
    g.clear();
    g.lineStyle(thick, color & 0xFFFFFF, alpha);
    g.moveTo(x1 - _camera->x, y1 - _camera->y);
    // The middle point is the control point: it pulls the curve towards itself, and the curve ends
    // at the third point.
    g.curveTo(x2 - _camera->x, y2 - _camera->y, x3 - _camera->x, y3 - _camera->y);
    drawShape(*_target);
}

void Draw::graphic(Graphic& g, int32_t x, int32_t y) {
    if (!_target || !_camera || !g.visible) return;
    // A graphic that is not relative ignores x and y and is drawn from the world origin.
    if (g.relative) FP::point.setTo(x, y);
    else FP::point.setTo(0, 0);
    // Copied so that render() works on a scratch point and not on the camera itself.
    FP::point2.setTo(_camera->x, _camera->y);
    g.render(*_target, FP::point, FP::point2);
}

void Draw::entity(Entity& e, int32_t x, int32_t y, bool addEntityPosition) {
    if (!e.visible || !e._graphic) return;
    std::shared_ptr<Graphic> g = e._graphic; // held while it draws
    // The sum is rounded, not each part: x 5 and an entity at 10.3 give 15. graphic() makes the
    // checks for target and camera.
    if (addEntityPosition) graphic(*g, detail::round(x + e.x), detail::round(y + e.y));
    else graphic(*g, x, y);
}

void Draw::text(const std::string& text, double x, double y, const Dynamic& options) {
    if (!_target || !_camera) return;
    // A temporary text object is built and released on each call. It already carries x and y, so
    // render() gets a default point as its position.
    auto t = std::make_shared<graphics::Text>(text, x, y, options);
    platform::Point origin;
    platform::Point camera(_camera->x, _camera->y);
    t->render(*_target, origin, camera);
}

} // namespace net::reruveruz::utils
