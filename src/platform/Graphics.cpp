/*
 * Records drawing calls as a list of commands and hashes that list into a key; nothing is painted
 * here. Drawing calls build a Command and hand it to push, which appends it, advances the version
 * and reports the change to the owner. Rectangles, rounded rectangles and ellipses are broken down
 * into moves, lines, cubics and a close, so the painter needs no case for them. The version ties
 * the cached key, the compiled commands and the kept paint bounds to the list they were made from.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/KeyHash.h"
#include "platform/detail/Paint.h"

namespace platform {

namespace {
// Control-point distance of a cubic quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;
} // namespace

uint64_t Graphics::contentKey() const {
    // keyVersion_ starts at all ones while version_ starts at 0, so the first call computes the
    // key even for an empty drawing.
    if (keyVersion_ != version_) {
        key_ = commandsKey();
        keyVersion_ = version_;
    }
    // The count lets drawings without bitmap fills return the cached key without walking the
    // commands.
    if (!bitmapFills_) return key_;
    // A bitmap fill shows the bitmap's pixels as they are now: they can
    // change while the commands stay.
    detail::KeyHash h;
    h.add(key_);
    for (const Command& c : commands_)
        if (c.bitmap) h.add(c.bitmap->contentKey());
    return h.value();
}

uint64_t Graphics::commandsKey() const {
    // Each command adds what its kind sets; the rest of it keeps its defaults.
    detail::KeyHash h;
    for (const Command& c : commands_) {
        h.add(uint64_t(c.op));
        switch (c.op) {
        case Op::Move:
        case Op::Line: h.add(c.v[0]).add(c.v[1]); break;
        case Op::Curve: h.add(c.v[0]).add(c.v[1]).add(c.v[2]).add(c.v[3]); break;
        case Op::Cubic:
            for (double v : c.v) h.add(v);
            break;
        case Op::Close:
        case Op::EndFill: break;
        case Op::Fill: h.add(uint64_t(c.color)).add(c.alpha); break;
        case Op::LineStyle:
            h.add(c.v[0]).add(c.v[1]).add(uint64_t(c.color)).add(c.alpha).add(uint64_t(c.flag1));
            h.add(c.s1).add(c.s2).add(c.s3);
            break;
        case Op::BitmapFill:
        case Op::GradientFill:
            // The two flags share one number without clashing: repeat alone gives 2, smooth alone
            // 1, both 3.
            h.add(c.v[0]).add(uint64_t(c.flag1) * 2 + uint64_t(c.flag2)).add(c.s1);
            h.add(c.matrix.a).add(c.matrix.b).add(c.matrix.c).add(c.matrix.d).add(c.matrix.tx).add(c.matrix.ty);
            // Only the presence of a bitmap goes in here. Its pixels can change without a new
            // version, so a key cached with them would go stale; contentKey adds them on each
            // call.
            h.add(uint64_t(c.bitmap != nullptr));
            // One count serves all three lists because beginGradientFill cuts them to the same
            // length.
            h.add(uint64_t(c.colors.size()));
            for (uint32_t v : c.colors) h.add(uint64_t(v));
            for (double v : c.alphas) h.add(v);
            for (double v : c.ratios) h.add(v);
            break;
        }
    }
    return h.value();
}

void Graphics::changed() {
    ++version_;
    // A copied Graphics starts with no owner, so its changes take the other branch until an owner
    // is set.
    if (owner_.object) owner_.object->invalidate();
    else detail::markChanged();
}

void Graphics::push(Command c) {
    // Must come before the move below, which leaves c.bitmap null.
    if (c.bitmap) ++bitmapFills_;
    commands_.push_back(std::move(c));
    changed();
}

// The version goes on growing instead of restarting, so a cache made for an earlier drawing can't
// match a later one that reached the same number.
void Graphics::clear() {
    commands_.clear();
    bitmapFills_ = 0;
    penX_ = penY_ = 0;
    changed();
}

void Graphics::beginFill(uint32_t color, double alpha) {
    Command c{Op::Fill};
    // Drops the top byte: 0xFF336699 is kept as 0x336699, and both spellings give the same key.
    c.color = color & 0xFFFFFF;
    c.alpha = alpha;
    push(std::move(c));
}

void Graphics::beginBitmapFill(const std::shared_ptr<BitmapData>& bitmap, const Matrix* matrix, bool repeat,
                               bool smooth) {
    // Without a bitmap the open fill ends and no BitmapFill is recorded; the painter dereferences
    // the bitmap of every such command.
    if (!bitmap) {
        endFill();
        return;
    }
    Command c{Op::BitmapFill};
    // Shares the bitmap rather than copying it, which keeps it alive for as long as the command is
    // in the list.
    c.bitmap = bitmap;
    if (matrix) c.matrix = *matrix;
    c.flag1 = repeat;
    c.flag2 = smooth;
    push(std::move(c));
}

void Graphics::beginGradientFill(const std::string& type, const std::vector<uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<double>& ratios,
                                 const Matrix* matrix, const std::string& spreadMethod,
                                 const std::string& interpolationMethod, double focalPointRatio) {
    (void)interpolationMethod;
    Command c{Op::GradientFill};
    // The shortest list decides: 3 colours with 2 alphas and 3 ratios give 2 stops. The painter
    // indexes alphas and ratios by the number of colours.
    size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    c.colors.assign(colors.begin(), colors.begin() + long(n));
    c.alphas.assign(alphas.begin(), alphas.begin() + long(n));
    c.ratios.assign(ratios.begin(), ratios.begin() + long(n));
    if (matrix) c.matrix = *matrix;
    // Any type other than "radial" is painted as linear.
    c.flag2 = type == "radial";
    c.s1 = spreadMethod;
    // Keeps the focal point within the unit circle that the radial pattern is built on.
    c.v[0] = std::clamp(focalPointRatio, -1.0, 1.0);
    push(std::move(c));
}

void Graphics::endFill() { push(Command{Op::EndFill}); }

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting,
                         const std::string& scaleMode, const std::string& caps, const std::string& joints,
                         double miterLimit) {
    Command c{Op::LineStyle};
    // NaN and negative values are stored as they are; compilation starts no line run for them, so
    // they turn lines off.
    c.v[0] = thickness;
    c.v[1] = miterLimit;
    c.color = color & 0xFFFFFF;
    c.alpha = alpha;
    c.flag1 = pixelHinting;
    c.s1 = scaleMode;
    c.s2 = caps;
    c.s3 = joints;
    push(std::move(c));
}

void Graphics::moveTo(double x, double y) {
    Command c{Op::Move};
    c.v[0] = x;
    c.v[1] = y;
    penX_ = x;
    penY_ = y;
    push(std::move(c));
}

void Graphics::lineTo(double x, double y) {
    Command c{Op::Line};
    c.v[0] = x;
    c.v[1] = y;
    penX_ = x;
    penY_ = y;
    push(std::move(c));
}

void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    Command c{Op::Curve};
    c.v[0] = cx;
    c.v[1] = cy;
    c.v[2] = ax;
    c.v[3] = ay;
    penX_ = ax;
    penY_ = ay;
    push(std::move(c));
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    Command c{Op::Cubic};
    c.v[0] = c1x;
    c.v[1] = c1y;
    c.v[2] = c2x;
    c.v[3] = c2y;
    c.v[4] = ax;
    c.v[5] = ay;
    penX_ = ax;
    penY_ = ay;
    push(std::move(c));
}

void Graphics::shapeStart(double x, double y) { moveTo(x, y); }

void Graphics::drawRect(double x, double y, double width, double height) {
    shapeStart(x, y);
    lineTo(x + width, y);
    lineTo(x + width, y + height);
    lineTo(x, y + height);
    // Draws the fourth side back to (x, y), which is why three lines are enough.
    push(Command{Op::Close});
    penX_ = x;
    penY_ = y;
}

// One quarter of an ellipse around (cx, cy) from angle a0 to a0 + 90°, as a cubic.
void Graphics::arcPoints(double cx, double cy, double rx, double ry, double a0, double a1) {
    double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // Scales the control distance with the angle swept; a quarter turn gives exactly kKappa.
    double k = kKappa * (a1 - a0) / (M_PI / 2);
    // Only control points and the end are given, so the pen must already stand at angle a0. For
    // radius 10 around (0, 0) from 0 to 90°, the controls are (10, 5.52) and (5.52, 10) and the
    // end is (0, 10).
    cubicCurveTo(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1),
                 cy + ry * (s1 - k * c1), cx + rx * c1, cy + ry * s1);
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
    if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
    // The ellipse size is a diameter, so it is halved, then capped to keep opposite corners from
    // overlapping: width 10 with ellipseWidth 30 gives rx 5.
    double rx = std::clamp(ellipseWidth / 2, 0.0, std::abs(width) / 2);
    double ry = std::clamp(ellipseHeight / 2, 0.0, std::abs(height) / 2);
    // One flat axis is enough to make the corners square. The negated tests also catch NaN.
    if (!(rx > 0) || !(ry > 0)) {
        drawRect(x, y, width, height);
        return;
    }
    double r = x + width, b = y + height;
    // Starts just past the top-left corner; each line then ends where the next arc begins. For a
    // 100 by 50 shape at (0, 0) with radii 10, the first line ends at (90, 0) and its arc at (100,
    // 10).
    shapeStart(x + rx, y);
    lineTo(r - rx, y);
    arcPoints(r - rx, y + ry, rx, ry, -M_PI / 2, 0);
    lineTo(r, b - ry);
    arcPoints(r - rx, b - ry, rx, ry, 0, M_PI / 2);
    lineTo(x + rx, b);
    arcPoints(x + rx, b - ry, rx, ry, M_PI / 2, M_PI);
    lineTo(x, y + ry);
    arcPoints(x + rx, y + ry, rx, ry, M_PI, 3 * M_PI / 2);
    push(Command{Op::Close});
    penX_ = x + rx;
    penY_ = y;
}

void Graphics::drawRoundRectComplex(double x, double y, double width, double height, double tl, double tr,
                                    double bl, double br) {
    // One limit for all four radii, half the shorter side: 20 for a 100 by 40 shape.
    double lim = std::min(std::abs(width), std::abs(height)) / 2;
    auto clampR = [&](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, lim); };
    tl = clampR(tl);
    tr = clampR(tr);
    bl = clampR(bl);
    br = clampR(br);
    double r = x + width, b = y + height;
    shapeStart(x + tl, y);
    lineTo(r - tr, y);
    // With radius 0 the line before has already reached the corner, so no arc is needed.
    if (tr > 0) arcPoints(r - tr, y + tr, tr, tr, -M_PI / 2, 0);
    lineTo(r, b - br);
    if (br > 0) arcPoints(r - br, b - br, br, br, 0, M_PI / 2);
    lineTo(x + bl, b);
    if (bl > 0) arcPoints(x + bl, b - bl, bl, bl, M_PI / 2, M_PI);
    lineTo(x, y + tl);
    if (tl > 0) arcPoints(x + tl, y + tl, tl, tl, M_PI, 3 * M_PI / 2);
    push(Command{Op::Close});
    penX_ = x + tl;
    penY_ = y;
}

void Graphics::drawCircle(double x, double y, double radius) {
    drawEllipse(x - radius, y - radius, radius * 2, radius * 2);
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    double rx = width / 2, ry = height / 2, cx = x + rx, cy = y + ry;
    // The rightmost point is angle 0, where the first of the four quarter arcs expects the pen;
    // the last one ends there again.
    shapeStart(cx + rx, cy);
    for (int q = 0; q < 4; ++q) arcPoints(cx, cy, rx, ry, q * M_PI / 2, (q + 1) * M_PI / 2);
    push(Command{Op::Close});
    penX_ = cx + rx;
    penY_ = cy;
}

// The painter keeps the result with the compiled commands, one for each value of withStrokes,
// until the version changes.
Rectangle Graphics::bounds(bool withStrokes) const {
    return detail::GraphicsPainter::bounds(*this, withStrokes);
}

} // namespace platform
