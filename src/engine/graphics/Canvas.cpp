/*
 * Keeps a picture as a grid of bitmap buffers and lets it be painted, read and rendered as one
 * surface. build() cuts the area into cells and stores each cell's buffer index as a pixel of
 * _ref. Single-pixel access, copyPixels() and render() find buffers through that map, while the
 * other painters visit the buffers in order with eachBuffer() and subtract each one's origin.
 * Colour and alpha leave the stored pixels alone: they set up a transform that render() applies.
 */
#include "engine/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/FP.h"
#include "engine/IntMath.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Graphics.h"
#include "platform/Sprite.h"

namespace net::reruveruz::graphics {

namespace {
// Number of buffers needed to cover `size` pixels with buffers of `limit`.
int32_t cellsFor(int32_t size, int32_t limit) {
    // A size of zero or less needs no buffers. Otherwise the division rounds up: 250 pixels with a
    // limit of 100 gives 349 / 100 = 3. The 64-bit sum cannot overflow for sizes near the int32
    // maximum.
    if (size <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(size) + limit - 1) / limit);
}

// floor(a / b) for a positive b, in integers.
int32_t floorDiv(double a, int32_t b) { return detail::toInt32(std::floor(a / b)); }
} // namespace

Canvas::Canvas(int32_t width, int32_t height) : Canvas(width, height, MAX_BUFFER, MAX_BUFFER) {}

Canvas::Canvas(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight) {
    // Borrowed from the shared sprite, so FP::sprite must exist before a canvas is constructed and
    // must outlive its drawing.
    _graphics = &FP::sprite->graphics();
    _bitmap = std::make_shared<platform::Bitmap>();
    // At least 1, because both limits are used as divisors.
    _maxWidth = std::max(maxWidth, 1);
    _maxHeight = std::max(maxHeight, 1);
    build(width, height);
}

Canvas::~Canvas() = default;

// Buffers are appended, so the indices written to _ref match only if _buffers is empty on entry.
void Canvas::build(int32_t width, int32_t height) {
    _width = width;
    _height = height;
    _refWidth = cellsFor(width, _maxWidth);
    _refHeight = cellsFor(height, _maxHeight);
    _ref = std::make_shared<platform::BitmapData>(_refWidth, _refHeight, false, 0);
    uint32_t i = 0;
    for (int32_t r = 0; r < _refHeight; ++r) {
        for (int32_t c = 0; c < _refWidth; ++c) {
            _ref->setPixel(c, r, i++);
            // The last column and row hold what is left over.
            int32_t w = (c == _refWidth - 1 && width % _maxWidth != 0) ? width % _maxWidth : _maxWidth;
            // A remainder of 0 means a full last cell, not an empty one: with a limit of 100, a
            // height of 250 gives rows of 100, 100 and 50, and 200 gives two rows of 100.
            int32_t h = (r == _refHeight - 1 && height % _maxHeight != 0) ? height % _maxHeight : _maxHeight;
            _buffers.push_back(std::make_shared<platform::BitmapData>(w, h, true, 0));
        }
    }
}

// Calls paint with each buffer and the canvas position of its top left corner. The offsets depend
// on build() having stored the buffers row by row: for width 250 and limit 100, ox runs 0, 100,
// 200, then 300 passes the width, so ox returns to 0 and oy moves down one row.
template <class F>
void Canvas::eachBuffer(F paint) {
    int32_t ox = 0, oy = 0;
    for (const auto& buffer : _buffers) {
        paint(*buffer, ox, oy);
        ox += _maxWidth;
        if (ox >= _width) {
            ox = 0;
            oy += _maxHeight;
        }
    }
}

platform::BitmapData* Canvas::bufferAt(int32_t x, int32_t y, int32_t& bx, int32_t& by) const {
    // Outside the canvas the lookup would land on buffer 0 at a wrapped
    // position and write over a pixel that is really elsewhere: refused.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return nullptr;
    // With a limit of 100, x = 230 selects column 2 and leaves bx = 30. The outputs bx and by are
    // written only when a buffer is found.
    uint32_t index = _ref->getPixel(x / _maxWidth, y / _maxHeight);
    if (index >= _buffers.size()) return nullptr;
    bx = x % _maxWidth;
    by = y % _maxHeight;
    return _buffers[index].get();
}

void Canvas::render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) {
    // `point` may be _point itself (a canvas drawn into itself): each
    // coordinate is read before it is written.
    _point.x = point.x + x - camera.x * scrollX;
    _point.y = point.y + y - camera.y * scrollY;
    double startX = _point.x;
    _rect.setTo(0, 0, _maxWidth, _maxHeight);
    // While shift() runs, pixels come from its clones, so the buffers being painted are not the
    // ones being read.
    const auto& buffers = _shiftSource ? *_shiftSource : _buffers;
    for (int32_t r = 0; r < _refHeight; ++r) {
        for (int32_t c = 0; c < _refWidth; ++c) {
            uint32_t index = _ref->getPixel(c, r);
            if (index < buffers.size()) {
                platform::BitmapData& buffer = *buffers[index];
                // A tint or blend mode has to go through draw(), which positions by matrix; the
                // plain case is a pixel copy merged by alpha.
                if (_tint || blend) {
                    _matrix.identity();
                    _matrix.translate(_point.x, _point.y);
                    _bitmap->setBitmapData(buffers[index]);
                    target.draw(*_bitmap, &_matrix, _tint, blend.value_or(""));
                } else {
                    target.copyPixels(buffer, _rect, _point, nullptr, nullptr, true);
                }
            }
            _point.x += _maxWidth;
        }
        _point.x = startX;
        _point.y += _maxHeight;
    }
}

// Offers the source to every buffer at a position relative to that buffer, and overwrites
// FP::point on the way.
void Canvas::draw(int32_t px, int32_t py, const platform::BitmapData& source, const platform::Rectangle* rect) {
    platform::Rectangle area = rect ? *rect : source.rect();
    eachBuffer([&](platform::BitmapData& buffer, int32_t ox, int32_t oy) {
        FP::point.setTo(px - ox, py - oy);
        buffer.copyPixels(source, area, FP::point, nullptr, nullptr, true);
    });
}

void Canvas::copyPixels(const platform::BitmapData& source, const platform::Rectangle& rect,
                        const platform::Point& destPoint, const platform::BitmapData* alphaBitmapData,
                        const platform::Point* alphaPoint, bool mergeAlpha) {
    // Rounded once for the whole copy, halves upwards, so the pieces in neighbouring cells line
    // up.
    double dx = std::floor(destPoint.x + 0.5), dy = std::floor(destPoint.y + 0.5);
    // Only cells the copy can reach are visited, clamped to the grid. With a limit of 100, a
    // destination x of 150 and a width of 100 give columns 1 to 2.
    int32_t c0 = std::max(floorDiv(destPoint.x, _maxWidth), 0);
    int32_t c1 = std::min(floorDiv(destPoint.x + rect.width, _maxWidth), _refWidth - 1);
    int32_t r0 = std::max(floorDiv(destPoint.y, _maxHeight), 0);
    int32_t r1 = std::min(floorDiv(destPoint.y + rect.height, _maxHeight), _refHeight - 1);
    for (int32_t c = c0; c <= c1; ++c) {
        for (int32_t r = r0; r <= r1; ++r) {
            uint32_t index = _ref->getPixel(c, r);
            if (index >= _buffers.size()) continue;
            // For dx = 150 and a limit of 100, column 1 gets 50 and column 2 gets -50, so the
            // second buffer continues the source where the first ended.
            platform::Point at(dx - static_cast<double>(c) * _maxWidth, dy - static_cast<double>(r) * _maxHeight);
            _buffers[index]->copyPixels(source, rect, at, alphaBitmapData, alphaPoint, mergeAlpha);
        }
    }
}

// Replaces pixels, alpha included, instead of blending, so an alpha of 0 erases to transparent. An
// alpha of 0.5 becomes floor(128) = 0x80 in the top byte.
void Canvas::fill(const platform::Rectangle& rect, uint32_t color, double alpha) {
    uint32_t value;
    if (alpha >= 1) value = color | 0xFF000000u;
    else if (!(alpha > 0)) value = 0; // NaN included
    else value = (static_cast<uint32_t>(std::floor(alpha * 255 + 0.5)) << 24) | (color & 0xFFFFFF);
    eachBuffer([&](platform::BitmapData& buffer, int32_t ox, int32_t oy) {
        _rect.setTo(rect.x - ox, rect.y - oy, rect.width, rect.height);
        buffer.fillRect(_rect, value);
    });
}

void Canvas::drawRect(const platform::Rectangle& rect, uint32_t color, double alpha) {
    // An opaque rectangle hides what is under it, so the direct fill serves; anything less is
    // drawn as a shape to blend with the existing pixels.
    if (alpha >= 1) {
        fill(rect, color, 1);
        return;
    }
    eachBuffer([&](platform::BitmapData& buffer, int32_t ox, int32_t oy) {
        // Without this, the rectangle placed for the previous buffer would be drawn into this one
        // too.
        _graphics->clear();
        _graphics->beginFill(color & 0xFFFFFF, alpha);
        _graphics->drawRect(rect.x - ox, rect.y - oy, rect.width, rect.height);
        buffer.draw(*FP::sprite);
    });
    _graphics->endFill();
}

void Canvas::fillTexture(const platform::Rectangle& rect, const std::shared_ptr<platform::BitmapData>& texture) {
    eachBuffer([&](platform::BitmapData& buffer, int32_t ox, int32_t oy) {
        _graphics->clear();
        _matrix.identity();
        // Anchors the texture to the rectangle's corner in every buffer, so the pattern runs on
        // across seams: rect.x = 80 in the buffer at ox = 100 starts it at -20.
        _matrix.translate(rect.x - ox, rect.y - oy);
        _graphics->beginBitmapFill(texture, &_matrix, true, false);
        _graphics->drawRect(rect.x - ox, rect.y - oy, rect.width, rect.height);
        buffer.draw(*FP::sprite);
    });
    _graphics->endFill();
}

void Canvas::drawGraphic(int32_t px, int32_t py, Graphic& source) {
    // A fresh copy of the fixed origin for each buffer, so a graphic that
    // writes to its camera argument cannot move the origin of the next.
    eachBuffer([&](platform::BitmapData& buffer, int32_t ox, int32_t oy) {
        // Widened before subtracting, so extreme coordinates cannot overflow int32.
        _point.setTo(static_cast<double>(px) - ox, static_cast<double>(py) - oy);
        platform::Point origin = FP::zero;
        source.render(buffer, _point, origin);
    });
}

// Returns the pixel with its alpha byte, or 0 outside the canvas.
uint32_t Canvas::getPixel(int32_t px, int32_t py) const {
    int32_t bx = 0, by = 0;
    const platform::BitmapData* buffer = bufferAt(px, py, bx, by);
    return buffer ? buffer->getPixel32(bx, by) : 0;
}

void Canvas::setPixel(int32_t px, int32_t py, uint32_t color) {
    int32_t bx = 0, by = 0;
    if (platform::BitmapData* buffer = bufferAt(px, py, bx, by)) buffer->setPixel32(bx, by, color);
}

void Canvas::shift(int32_t px, int32_t py) {
    // Drawn buffer by buffer, the canvas would otherwise read a buffer it has
    // already moved and carry the picture across a seam a second time.
    std::vector<std::shared_ptr<platform::BitmapData>> before;
    before.reserve(_buffers.size());
    for (const auto& buffer : _buffers) before.push_back(buffer->clone());
    _shiftSource = &before;
    // Clears the pointer even if drawing throws. Declared after the clones, it is destroyed before
    // them, so _shiftSource never dangles.
    struct Reset {
        const std::vector<std::shared_ptr<platform::BitmapData>>*& source;
        ~Reset() { source = nullptr; }
    } reset{_shiftSource};
    // The picture is rendered over itself without clearing, so pixels it does not cover keep their
    // old content, and a current tint or blend is applied to the result.
    drawGraphic(px, py, *this);
}

uint32_t Canvas::set_color(uint32_t value) {
    value &= 0xFFFFFF;
    if (value == _color) return value;
    _color = value;
    updateTint();
    return value;
}

// Returns the stored value, which may differ from the argument: 1.5 is kept as 1.
double Canvas::set_alpha(double value) {
    // NaN would reach the colour transform as a NaN multiplier; taken as 0.
    if (!(value > 0)) value = 0;
    if (value > 1) value = 1;
    if (value == _alpha) return value;
    _alpha = value;
    updateTint();
    return value;
}

void Canvas::updateTint() {
    // Full alpha and white change nothing, and a null _tint lets render() take the plain copy
    // path.
    if (_alpha == 1 && _color == 0xFFFFFF) {
        _tint = nullptr;
        return;
    }
    _tint = &_colorTransform;
    // Each colour byte becomes a multiplier from 0 to 1, for example 0x80 gives 128 / 255, about
    // 0.5.
    _colorTransform.redMultiplier = static_cast<double>((_color >> 16) & 0xFF) / 255;
    _colorTransform.greenMultiplier = static_cast<double>((_color >> 8) & 0xFF) / 255;
    _colorTransform.blueMultiplier = static_cast<double>(_color & 0xFF) / 255;
    _colorTransform.alphaMultiplier = _alpha;
}

const PropertyTable& Canvas::properties() const { return classProperties(); }

const PropertyTable& Canvas::classProperties() {
    // Built on the first call and shared afterwards. The colour survives the trip through int32
    // because set_color() keeps only 24 bits.
    static const PropertyTable table =
        PropertyTable(&Graphic::classProperties())
            .add("color", [](Object& o) { return Dynamic(static_cast<int32_t>(static_cast<Canvas&>(o).get_color())); },
                 [](Object& o, const Dynamic& v) { static_cast<Canvas&>(o).set_color(static_cast<uint32_t>(v.toInt())); })
            .property<Canvas>("alpha", &Canvas::get_alpha, &Canvas::set_alpha)
            .readOnly<Canvas>("width", &Canvas::get_width)
            .readOnly<Canvas>("height", &Canvas::get_height)
            .field("blend", &Canvas::blend);
    return table;
}

} // namespace net::reruveruz::graphics
