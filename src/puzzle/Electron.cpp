#include "puzzle/Electron.h"

#include <algorithm>
#include <cmath>

#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Matrix.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"

std::shared_ptr<platform::BitmapData> Electron::innerBD;
std::shared_ptr<platform::BitmapData> Electron::outerBD;

namespace {

std::shared_ptr<platform::BitmapData> disc(double radius, int side, uint32_t color) {
    auto shape = std::make_shared<platform::Shape>();
    shape->graphics().beginFill(color, 1);
    shape->graphics().drawCircle(0, 0, radius);
    shape->graphics().endFill();
    auto data = std::make_shared<platform::BitmapData>(side * Electron::cacheScale, side * Electron::cacheScale, true,
                                                       0);
    platform::Matrix m;
    m.scale(Electron::cacheScale, Electron::cacheScale);
    m.translate(side * 0.5 * Electron::cacheScale, side * 0.5 * Electron::cacheScale);
    data->draw(*shape, &m, nullptr, "", nullptr, true);
    return data;
}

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
    if (!innerBD) {
        innerBD = disc(3, 8, 0xFFFFFF);
        outerBD = disc(7, 16, 0x000000);
    }
    inner = std::make_shared<platform::Sprite>();
    outer = std::make_shared<platform::Sprite>();
    innerBitmap = showing(innerBD, 4);
    outerBitmap = showing(outerBD, 8);
    inner->addChild(innerBitmap);
    outer->addChild(outerBitmap);
    inner->setVisible(false);
    outer->setVisible(false);
}

void Electron::place() {
    if (alpha == 0) {
        inner->setVisible(false);
        outer->setVisible(false);
        return;
    }
    inner->setVisible(true);
    outer->setVisible(true);
    const double px = std::cos(angle) * RADIUS;
    const double py = std::sin(angle) * RADIUS;
    inner->setX(px);
    inner->setY(py);
    outer->setX(px);
    outer->setY(py);
    // The disc grows first; the dot appears in the second half.
    const double dot = std::clamp((alpha - 0.5) * 2, 0.0, 1.0);
    const double ring = alpha < 0.5 ? alpha * 2 * 0.75 : 0.75 + (alpha - 0.5) * 2 * 0.25;
    inner->setScaleX(dot);
    inner->setScaleY(dot);
    outer->setScaleX(ring);
    outer->setScaleY(ring);
}
