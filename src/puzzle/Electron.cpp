/*
 * Draws an atom's free-electron markers from three pictures that all markers share, built by the
 * first constructor to run. Each marker holds both a separate disc and dot, which can be scaled
 * apart, and a single combined picture. showableAsOne() judges an atom's whole list and place()
 * then positions and sizes one marker from its angle and alpha, so both must be set before it is
 * called.
 */
#include "puzzle/Electron.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"

std::shared_ptr<platform::BitmapData> Electron::innerBD;
std::shared_ptr<platform::BitmapData> Electron::outerBD;
std::shared_ptr<platform::BitmapData> Electron::wholeBD;

namespace {

// In level pixels. Each side leaves a pixel of room round its circle for the smoothed edge: the
// disc is 14 across in 16, the dot 6 in 8.
constexpr double kDiscRadius = 7, kDotRadius = 3;
constexpr int kDiscSide = 16, kDotSide = 8;

struct Fill {
    double radius;
    uint32_t color;
};

// Discs round one centre, drawn in order, in a square picture of `side`.
std::shared_ptr<platform::BitmapData> disc(std::initializer_list<Fill> fills, int side) {
    auto shape = std::make_shared<platform::Shape>();
    for (const Fill& f : fills) {
        shape->graphics().beginFill(f.color, 1);
        shape->graphics().drawCircle(0, 0, f.radius);
        shape->graphics().endFill();
    }
    auto data = std::make_shared<platform::BitmapData>(side * Electron::cacheScale, side * Electron::cacheScale, true,
                                                       0);
    // The circles are centred on the origin, so they are enlarged first and then moved by half the
    // enlarged side. For side 16 at scale 2 the picture is 32 square and the centre lands on (16,
    // 16).
    platform::Matrix m;
    m.scale(Electron::cacheScale, Electron::cacheScale);
    m.translate(side * 0.5 * Electron::cacheScale, side * 0.5 * Electron::cacheScale);
    data->draw(*shape, &m, nullptr, "", nullptr, true);
    return data;
}

// Undoes the enlargement of the cached picture; an offset of half its side puts its centre on the
// parent's origin.
std::shared_ptr<platform::Bitmap> showing(const std::shared_ptr<platform::BitmapData>& data, double offset) {
    auto bitmap = std::make_shared<platform::Bitmap>(data, "never", true);
    bitmap->setScaleX(1.0 / Electron::cacheScale);
    bitmap->setScaleY(1.0 / Electron::cacheScale);
    bitmap->setX(-offset);
    bitmap->setY(-offset);
    return bitmap;
}

} // namespace

Electron::Electron() {
    // The three pictures are made together, so testing one is enough.
    if (!innerBD) {
        innerBD = disc({{kDotRadius, 0xFFFFFF}}, kDotSide);
        outerBD = disc({{kDiscRadius, 0x000000}}, kDiscSide);
        wholeBD = disc({{kDiscRadius, 0x000000}, {kDotRadius, 0xFFFFFF}}, kDiscSide);
    }
    inner = std::make_shared<platform::Sprite>();
    outer = std::make_shared<platform::Sprite>();
    innerBitmap = showing(innerBD, kDotSide / 2.0);
    outerBitmap = showing(outerBD, kDiscSide / 2.0);
    whole = showing(wholeBD, kDiscSide / 2.0);
    inner->addChild(innerBitmap);
    outer->addChild(outerBitmap);
    inner->setVisible(false);
    outer->setVisible(false);
    whole->setVisible(false);
}

bool Electron::showableAsOne(const std::vector<std::unique_ptr<Electron>>& markers) {
    // Two discs closer than this may overlap, their smoothed edges included.
    constexpr double kApart = 2 * kDiscRadius + 2;
    for (size_t i = 0; i < markers.size(); ++i) {
        const Electron& a = *markers[i];
        if (a.alpha == 0) continue;
        if (a.alpha != 1) return false;
        for (size_t j = i + 1; j < markers.size(); ++j) {
            const Electron& b = *markers[j];
            if (b.alpha == 0) continue;
            // The straight distance between two markers on the circle. Whole turns in the angles
            // make no difference. With 16 as the limit, markers less than about 42 degrees apart
            // count as overlapping.
            const double chord = 2 * RADIUS * std::fabs(std::sin((a.angle - b.angle) / 2));
            if (!(chord >= kApart)) return false;
        }
    }
    return true;
}

void Electron::place(bool asOne) {
    asOne = asOne && alpha == 1;
    const bool pair = alpha != 0 && !asOne;
    whole->setVisible(alpha != 0 && asOne);
    // The disc and the dot, hidden, are left alone: at rest they are not
    // even in the display list (see Atom::showMarkerPairs).
    if (pair || outer->visible()) {
        inner->setVisible(pair);
        outer->setVisible(pair);
    }
    if (alpha == 0) return;
    const double px = std::cos(angle) * RADIUS;
    const double py = std::sin(angle) * RADIUS;
    if (asOne) {
        // The combined picture has no centred sprite around it, so its corner is set here,
        // replacing the offset given by showing().
        whole->setX(px - kDiscSide / 2.0);
        whole->setY(py - kDiscSide / 2.0);
        return;
    }
    inner->setX(px);
    inner->setY(py);
    outer->setX(px);
    outer->setY(py);
    // The disc grows first; the dot appears in the second half.
    const double dot = std::clamp((alpha - 0.5) * 2, 0.0, 1.0);
    // The ring reaches three quarters of its size at alpha 0.5, where both formulas agree. At
    // alpha 0.25 it is 0.375 with no dot; at 0.75 it is 0.875 with the dot at half size.
    const double ring = alpha < 0.5 ? alpha * 2 * 0.75 : 0.75 + (alpha - 0.5) * 2 * 0.25;
    inner->setScaleX(dot);
    inner->setScaleY(dot);
    outer->setScaleX(ring);
    outer->setScaleY(ring);
}
