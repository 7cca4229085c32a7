/*
 * Copies the clipped source into a private buffer, bakes colour and alpha into it, and puts that
 * buffer on the target at render. Colour, alpha and tint setters go through updateColorTransform,
 * which ends in updateBuffer; flipping and masking call updateBuffer directly. Position, origin,
 * scale and angle are read only at render, so changing them costs no rebuild. The matrix and the
 * drawing sprite are scratch objects shared through FP, so each use must set them up afresh.
 */
#include "engine/graphics/Image.h"

#include <cmath>

#include "engine/IntMath.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Graphics.h"
#include "platform/Matrix.h"
#include "platform/Sprite.h"

namespace net::reruveruz::graphics {

std::map<std::string, std::shared_ptr<platform::BitmapData>> Image::_flips;

Image::Image(const ImageSource& source, std::shared_ptr<platform::Rectangle> clipRect)
    : _bitmap(std::make_shared<platform::Bitmap>()), _matrix(FP::matrix) {
    if (source.imageClass) {
        _source = FP::getBitmap(*source.imageClass);
        // The name is the key under which set_flipped shares one mirrored copy among images of
        // this class.
        _class = source.imageClass->name;
    } else {
        _source = source.bitmap;
    }
    if (!_source) throw platform::Error("Invalid source image.");
    _sourceRect = std::make_shared<platform::Rectangle>(_source->rect());
    if (clipRect) {
        if (clipRect->width == 0) clipRect->width = _source->width();
        if (clipRect->height == 0) clipRect->height = _source->height();
        _sourceRect = std::move(clipRect);
    }
    // The clip must be settled by now, as it gives the buffer its size, and the buffer must exist
    // before updateBuffer, which otherwise returns without drawing.
    createBuffer();
    // A subclass's override cannot run yet; subclasses rebuild once more at
    // the end of their own construction.
    Image::updateBuffer();
}

Image::~Image() = default;

std::shared_ptr<Image> Image::createRect(int32_t width, int32_t height, int32_t color, double alpha) {
    // White is what lets the tint give the exact colour: at the default factor 1 and mode 0 each
    // channel is multiplied by c / 255, so 255 becomes c.
    auto image = std::make_shared<Image>(std::make_shared<platform::BitmapData>(width, height, true, 0xFFFFFFFF));
    image->set_color(color);
    image->set_alpha(alpha);
    return image;
}

std::shared_ptr<Image> Image::createCircle(int32_t radius, int32_t color, double alpha) {
    platform::Graphics& g = FP::sprite->graphics();
    // The sprite still holds whatever was last drawn on it, which would otherwise show up in this
    // bitmap.
    g.clear();
    g.beginFill(0xFFFFFF, 1);
    // Centred at (radius, radius), the circle touches all four sides of the square bitmap, and the
    // tint colours it as in createRect.
    g.drawCircle(radius, radius, radius);
    auto data = std::make_shared<platform::BitmapData>(radius * 2, radius * 2, true, 0);
    data->draw(*FP::sprite);
    auto image = std::make_shared<Image>(data);
    image->set_color(color);
    image->set_alpha(alpha);
    return image;
}

std::shared_ptr<Image> Image::createGradient(int32_t width, int32_t height, double fromX, double fromY, double toX,
                                             double toY, int32_t fromColor, int32_t toColor, double fromAlpha,
                                             double toAlpha) {
    auto data = std::make_shared<platform::BitmapData>(width, height, true, 0);
    std::vector<uint32_t> colors = {static_cast<uint32_t>(fromColor) & 0xFFFFFF,
                                    static_cast<uint32_t>(toColor) & 0xFFFFFF};
    std::vector<double> alphas = {fromAlpha, toAlpha};
    std::vector<double> ratios = {0, 255};
    double dx = toX - fromX;
    double dy = toY - fromY;
    // The angle is taken before the signs are dropped below, so it keeps the direction while the
    // box gets a positive size. From (100, 0) to (0, 0) the angle is π, left is 0, dx becomes 100
    // and dy becomes 1.
    double direction = std::atan2(dy, dx);
    double left = fromX;
    double top = fromY;
    if (fromX > toX) {
        left = toX;
        dx = -dx;
    }
    if (fromY > toY) {
        top = toY;
        dy = -dy;
    }
    // A gradient box of no extent would divide by zero in the platform.
    if (dx == 0) dx = 1;
    if (dy == 0) dy = 1;
    platform::Matrix box;
    box.createGradientBox(dx, dy, direction, left, top);
    platform::Graphics& g = FP::sprite->graphics();
    g.clear();
    g.beginGradientFill("linear", colors, alphas, ratios, &box, "pad");
    g.drawRect(0, 0, width, height);
    data->draw(*FP::sprite);
    return std::make_shared<Image>(data);
}

void Image::render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) {
    if (!_buffer) return;
    // With point 0, x 100, origin 16, camera 50 and scroll factor 0.5 this gives 100 - 16 - 25 =
    // 59.
    _point.x = point.x + x - originX - camera.x * scrollX;
    _point.y = point.y + y - originY - camera.y * scrollY;
    // An untransformed image takes the direct pixel copy, merging alpha with what is there. Each
    // axis is tested as a product, so scale 2 with both axis factors at 0.5 also qualifies.
    if (angle == 0 && scale * scaleX == 1 && scale * scaleY == 1 && !blend) {
        target.copyPixels(*_buffer, _bufferRect, _point, nullptr, nullptr, true);
        return;
    }
    // The shared matrix may carry another user's rotation; all six of its values are set before
    // the draw.
    _matrix.b = _matrix.c = 0;
    _matrix.a = scaleX * scale;
    _matrix.d = scaleY * scale;
    // Puts the origin at (0, 0) so that scaling and turning pivot on it; it is added back after
    // the rotation. With origin 16 and scale 2, tx is -32, then -16 plus `_point.x`, so the origin
    // pixel lands at 32 - 16 = 16 past `_point.x`, just where it would be unscaled.
    _matrix.tx = -originX * _matrix.a;
    _matrix.ty = -originY * _matrix.d;
    if (angle != 0) _matrix.rotate(angle * FP::RAD);
    _matrix.tx += originX + _point.x;
    _matrix.ty += originY + _point.y;
    _bitmap->setSmoothing(smooth);
    target.draw(*_bitmap, &_matrix, nullptr, blend.value_or(""), nullptr, smooth);
}

void Image::updateBuffer(bool clearBefore) {
    // A request to clear is remembered even if later calls made under the same lock do not ask for
    // one.
    if (_locked) {
        _needsUpdate = true;
        if (clearBefore) _needsClear = true;
        return;
    }
    if (!_source || !_buffer) return;
    // Pixels that the copy below does not reach keep their old contents unless they are cleared
    // here.
    if (clearBefore) _buffer->fillRect(_bufferRect, 0);
    _buffer->copyPixels(*_source, *_sourceRect, FP::zero, _drawMask.get(), nullptr, false);
    // Tinting must follow a fresh copy of the source; applied to pixels already tinted, it would
    // compound with each rebuild.
    if (_tint) _buffer->colorTransform(_bufferRect, *_tint);
}

void Image::updateColorTransform() {
    // At full alpha, a factor of 0 or a multiply by white gives multipliers of 1 and offsets of 0,
    // so the tint pass can be skipped.
    if (_alpha == 1 && (_tintFactor == 0 || (_tintMode == 0 && _color == 0xFFFFFF))) {
        _tint = nullptr;
        updateBuffer();
        return;
    }
    _tint = &_colorTransform;
    const double tf = _tintFactor;
    const double tm = _tintMode;
    // Mode blends between multiplying (0) and mixing towards the colour (1), and factor sets the
    // strength. For c = 51 and factor 1, mode 0 gives multiplier 0.2 and offset 0, while mode 1
    // gives multiplier 0 and offset 51, a flat colour. Factor 0.5 in mode 1 gives 0.5 and 25.5,
    // halfway to the colour.
    auto multiplier = [tf, tm](int32_t c) { return (tf * (c / 255.0 - 1) + 1) * (1 - tm) + (1 - tf) * tm; };
    auto offset = [tf, tm](int32_t c) { return c * tf * tm; };
    const int32_t r = (_color >> 16) & 0xFF;
    const int32_t g = (_color >> 8) & 0xFF;
    const int32_t b = _color & 0xFF;
    _tint->redMultiplier = multiplier(r);
    _tint->greenMultiplier = multiplier(g);
    _tint->blueMultiplier = multiplier(b);
    _tint->redOffset = offset(r);
    _tint->greenOffset = offset(g);
    _tint->blueOffset = offset(b);
    _tint->alphaMultiplier = _alpha;
    updateBuffer();
}

// Measured in unscaled buffer pixels, as render applies the scale around the origin. A width of 15
// gives 7.5.
void Image::centerOrigin() {
    originX = _bufferRect.width * 0.5;
    originY = _bufferRect.height * 0.5;
}

int32_t Image::get_width() const { return detail::round(_bufferRect.width); }

// Writing "width" through the property table also ends here unless a subclass overrides the
// setter.
int32_t Image::set_width(int32_t) { throw platform::Error("Can't set width on Image itself."); }

int32_t Image::get_height() const { return detail::round(_bufferRect.height); }

int32_t Image::set_height(int32_t) { throw platform::Error("Can't set height on Image itself."); }

// Rotation is not taken into account, and a negative scale gives a negative width.
double Image::get_scaledWidth() const { return _bufferRect.width * scaleX * scale; }

double Image::get_scaledHeight() const { return _bufferRect.height * scaleY * scale; }

void Image::createBuffer() {
    if (_buffer) {
        _buffer->dispose();
        _buffer = nullptr;
    }
    _buffer = std::make_shared<platform::BitmapData>(detail::round(_sourceRect->width),
                                                     detail::round(_sourceRect->height), true, 0);
    _bufferRect = _buffer->rect();
    // The transformed path in render draws `_bitmap`, not the buffer, so it has to be pointed at
    // the new one. The buffer stays blank until updateBuffer runs.
    _bitmap->setBitmapData(_buffer);
}

void Image::clear() {
    if (_buffer) _buffer->fillRect(_bufferRect, 0);
}

void Image::unlock() {
    // Must come before the rebuild, or updateBuffer would only defer it again.
    _locked = false;
    if (_needsUpdate) updateBuffer(_needsClear);
    _needsUpdate = _needsClear = false;
}

double Image::set_alpha(double value) {
    value = value < 0 ? 0 : (value > 1 ? 1 : value);
    // Compared after clamping, so setting 1.5 on an opaque image rebuilds nothing.
    if (_alpha == value) return value;
    _alpha = value;
    updateColorTransform();
    return value;
}

int32_t Image::set_color(int32_t value) {
    // Drops any alpha byte, so 0xFF00FF00 and 0x00FF00 count as the same colour.
    value &= 0xFFFFFF;
    if (_color == value) return value;
    _color = value;
    updateColorTransform();
    return value;
}

double Image::set_tinting(double value) {
    if (_tintFactor == value) return value;
    _tintFactor = value;
    updateColorTransform();
    return value;
}

double Image::set_tintMode(double value) {
    if (_tintMode == value) return value;
    _tintMode = value;
    updateColorTransform();
    return value;
}

bool Image::set_flipped(bool value) {
    if (_flipped == value) return value;
    _flipped = value;
    std::shared_ptr<platform::BitmapData> old = _source;
    // Once a mirror has been obtained, `_source` and `_flip` hold the two orientations and later
    // flips just swap them.
    if (_flip) {
        _source = _flip;
        _flip = old;
        updateBuffer();
        return value;
    }
    if (_class) {
        auto it = _flips.find(*_class);
        if (it != _flips.end() && it->second) {
            _source = it->second;
            _flip = old;
            updateBuffer();
            return value;
        }
    }
    auto mirrored = std::make_shared<platform::BitmapData>(old->width(), old->height(), true, 0);
    FP::matrix.identity();
    FP::matrix.a = -1;
    // Negating x puts the picture left of zero, and the shift by the width brings it back: in a
    // bitmap 32 wide, column 0 spans 32 down to 31 and so lands in column 31.
    FP::matrix.tx = old->width();
    mirrored->draw(*old, &FP::matrix);
    _source = mirrored;
    _flip = old;
    // Only images made from a class share their mirror; one made from a plain bitmap keeps its own
    // in `_flip`.
    if (_class) _flips[*_class] = mirrored;
    updateBuffer();
    return value;
}

std::shared_ptr<platform::BitmapData> Image::set_drawMask(std::shared_ptr<platform::BitmapData> value) {
    _drawMask = value;
    // Clears first because the new mask may let through less than the old one did.
    updateBuffer(true);
    return value;
}

const PropertyTable& Image::properties() const { return classProperties(); }

// Built once, on first use, on top of the table of Graphic. Entries made with a setter run its
// clamping and rebuilding, while plain fields such as angle are simply stored for the next render.
const PropertyTable& Image::classProperties() {
    static const PropertyTable table =
        PropertyTable(&Graphic::classProperties())
            .field("angle", &Image::angle)
            .field("scale", &Image::scale)
            .field("scaleX", &Image::scaleX)
            .field("scaleY", &Image::scaleY)
            .field("originX", &Image::originX)
            .field("originY", &Image::originY)
            .field("blend", &Image::blend)
            .field("smooth", &Image::smooth)
            .property<Image>("alpha", &Image::get_alpha, &Image::set_alpha)
            .property<Image>("color", &Image::get_color, &Image::set_color)
            .property<Image>("tinting", &Image::get_tinting, &Image::set_tinting)
            .property<Image>("tintMode", &Image::get_tintMode, &Image::set_tintMode)
            .property<Image>("flipped", &Image::get_flipped, &Image::set_flipped)
            .property<Image>("width", &Image::get_width, &Image::set_width)
            .property<Image>("height", &Image::get_height, &Image::set_height)
            .readOnly<Image>("scaledWidth", &Image::get_scaledWidth)
            .readOnly<Image>("scaledHeight", &Image::get_scaledHeight)
            .readOnly<Image>("locked", &Image::get_locked);
    return table;
}

} // namespace net::reruveruz::graphics
