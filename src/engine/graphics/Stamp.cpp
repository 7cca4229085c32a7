/*
 * Draws a whole bitmap at an offset from the given point, shifted by the camera. The source comes
 * from the constructor, createRect or set_source, and _sourceRect is refreshed with it so that
 * render copies the full picture.
 */
#include "engine/graphics/Stamp.h"

#include <cmath>

#include "engine/IntMath.h"
#include "platform/BitmapData.h"

namespace net::reruveruz::graphics {

Stamp::Stamp(const ImageSource& source, int32_t px, int32_t py) {
    x = px;
    y = py;
    _source = source.resolve();
    if (_source) _sourceRect = _source->rect();
}

std::shared_ptr<Stamp> Stamp::createRect(int32_t width, int32_t height, int32_t color, double alpha) {
    // Only the low eight bits of the computed alpha byte reach the colour.
    uint32_t alphaByte = static_cast<uint32_t>(detail::round(alpha * 255)) & 0xFF;
    // An alpha of 0.2 gives 51, so red 0xFF0000 becomes 0x33FF0000. Alpha is not clamped: 2 gives
    // 510, whose low byte is 254.
    uint32_t fill = alphaByte << 24 | (static_cast<uint32_t>(color) & 0xFFFFFF);
    return std::make_shared<Stamp>(std::make_shared<platform::BitmapData>(width, height, true, fill));
}

void Stamp::render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) {
    if (!_source) return;
    // A scroll factor of 0.5 halves the camera's effect: at 100 with the camera at 40, the stamp
    // lands at 80.
    _point.x = point.x + x - camera.x * scrollX;
    _point.y = point.y + y - camera.y * scrollY;
    target.copyPixels(*_source, _sourceRect, _point, nullptr, nullptr, true);
}

std::shared_ptr<platform::BitmapData> Stamp::set_source(std::shared_ptr<platform::BitmapData> value) {
    _source = value;
    // The old rectangle can stay for a null source because render returns before reading it.
    if (_source) _sourceRect = _source->rect();
    return value;
}

int32_t Stamp::get_width() const { return _source ? _source->width() : 0; }

int32_t Stamp::get_height() const { return _source ? _source->height() : 0; }

const PropertyTable& Stamp::properties() const { return classProperties(); }

const PropertyTable& Stamp::classProperties() {
    static const PropertyTable table = PropertyTable(&Graphic::classProperties())
                                           .readOnly<Stamp>("width", &Stamp::get_width)
                                           .readOnly<Stamp>("height", &Stamp::get_height);
    return table;
}

} // namespace net::reruveruz::graphics
