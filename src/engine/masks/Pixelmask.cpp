/*
 * Collides the sufficiently opaque pixels of a bitmap with a rectangle or with another bitmap.
 * Each test puts the bitmap's top-left corner at the entity position plus the offset, fills the
 * scratch objects shared through FP and leaves the pixel work to hitTest(). Those objects hold
 * their values only until the next user overwrites them, so each test sets what it needs first.
 * The constructor and set_data() take the box size from the bitmap.
 */
#include "engine/masks/Pixelmask.h"

#include "engine/Entity.h"
#include "engine/FP.h"
#include "engine/Screen.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Graphics.h"

namespace net::reruveruz::masks {

Pixelmask::Pixelmask(const graphics::ImageSource& source, int32_t x, int32_t y)
    : _rect(FP::rect), _point(FP::point), _point2(FP::point2) {
    _class = CLASS_NAME;
    _data = source.resolve();
    if (!_data) throw platform::Error("Invalid Pixelmask source image.");
    _width = _data->width();
    _height = _data->height();
    _x = x;
    _y = y;
    setCheck(Mask::CLASS_NAME, [this](Mask& m) { return collideMask(m); });
    // Only another mask of this class gets the pixel against pixel test; the other two names lead
    // to tests that treat the other side as a rectangle.
    setCheck(CLASS_NAME, [this](Mask& m) { return collidePixelmask(static_cast<Pixelmask&>(m)); });
    setCheck(Hitbox::CLASS_NAME, [this](Mask& m) { return collideHitbox(static_cast<Hitbox&>(m)); });
}

uint32_t Pixelmask::alphaThreshold() const {
    // The platform takes an unsigned level; a negative one lets every pixel count.
    return threshold < 0 ? 0 : static_cast<uint32_t>(threshold);
}

bool Pixelmask::collideMask(Mask& other) {
    if (!parent || !other.parent) return false;
    // Point and rectangle share one coordinate space: with the bitmap at (92, 50), a rectangle
    // starting at (100, 50) is tested from bitmap column 8.
    _point.setTo(parent->x + _x, parent->y + _y);
    const Entity& o = *other.parent;
    _rect.setTo(o.x - o.originX, o.y - o.originY, o.width, o.height);
    return _data->hitTest(_point, alphaThreshold(), _rect);
}

bool Pixelmask::collideHitbox(Hitbox& other) {
    if (!parent || !other.parent) return false;
    _point.setTo(parent->x + _x, parent->y + _y);
    _rect.setTo(other.parent->x + other._x, other.parent->y + other._y, other._width, other._height);
    return _data->hitTest(_point, alphaThreshold(), _rect);
}

bool Pixelmask::collidePixelmask(Pixelmask& other) {
    if (!parent || !other.parent) return false;
    _point.setTo(parent->x + _x, parent->y + _y);
    _point2.setTo(other.parent->x + other._x, other.parent->y + other._y);
    // Each bitmap is judged by its own threshold, and a hit needs a spot where both have a
    // counting pixel.
    return _data->hitTest(_point, alphaThreshold(), *other._data, _point2, other.alphaThreshold());
}

std::shared_ptr<platform::BitmapData> Pixelmask::set_data(std::shared_ptr<platform::BitmapData> bitmap) {
    if (!bitmap) throw platform::Error("Invalid Pixelmask source image.");
    _data = bitmap;
    _width = _data->width();
    _height = _data->height();
    // One call after both sizes are stored, so the list or entity does not see the new width with
    // the old height.
    Hitbox::update();
    return bitmap;
}

void Pixelmask::renderDebug(platform::Graphics& graphics) {
    if (!parent) return;
    if (!_debug) _debug = std::make_shared<platform::BitmapData>(_data->width(), _data->height(), true, 0);
    FP::rect.setTo(0, 0, _data->width(), _data->height());
    // Pixels that fail the threshold below are left as they are, so without this clearing those
    // from an earlier, lower threshold would stay visible.
    _debug->fillRect(FP::rect, 0);
    // The threshold is moved into the alpha byte to match the mask: 128 becomes 0x80000000, and
    // pixels with alpha 128 or more turn into white at about a quarter opacity.
    _debug->threshold(*_data, FP::rect, FP::zero, ">=", static_cast<uint32_t>(threshold) << 24, 0x40FFFFFF,
                      0xFF000000, false);
    double sx = 1, sy = 1;
    if (FP::screen) {
        sx = FP::screen->get_scaleX() * FP::screen->get_scale();
        sy = FP::screen->get_scaleY() * FP::screen->get_scale();
    }
    // World to screen: at scale 2, x 100, origin 8 and camera 20 give tx = 2 * 72 = 144. The
    // rectangle below starts at the same tx and ty, so the bitmap fill lines up with it.
    FP::matrix.setTo(sx, 0, 0, sy, sx * (parent->x - parent->originX - FP::camera->x),
                     sy * (parent->y - parent->originY - FP::camera->y));
    graphics.lineStyle();
    graphics.beginBitmapFill(_debug, &FP::matrix);
    graphics.drawRect(FP::matrix.tx, FP::matrix.ty, _data->width() * sx, _data->height() * sy);
    graphics.endFill();
}

const PropertyTable& Pixelmask::properties() const { return classProperties(); }

const PropertyTable& Pixelmask::classProperties() {
    static const PropertyTable table =
        PropertyTable(&Hitbox::classProperties()).field("threshold", &Pixelmask::threshold);
    return table;
}

} // namespace net::reruveruz::masks
