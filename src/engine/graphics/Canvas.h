#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "platform/ColorTransform.h"
#include "platform/Matrix.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

namespace platform {
class Bitmap;
class BitmapData;
class Graphics;
} // namespace platform

namespace net::reruveruz::graphics {

// A drawable surface of any size. Platform bitmaps have a size limit, so the
// surface is a grid of buffers of at most MAX_BUFFER × MAX_BUFFER pixels,
// tiled left to right, top to bottom. Painting is applied to every buffer
// with that buffer's offset, so callers never see the seams; single-pixel
// reads and writes and copyPixels look their buffer up through `_ref`, a
// small opaque bitmap holding each buffer's index as its RGB value.
class Canvas : public Graphic {
public:
    static constexpr int32_t MAX_BUFFER = 2880;

    Canvas(int32_t width, int32_t height);
    ~Canvas() override;
    Canvas(const Canvas&) = delete; // _tint points into the object itself
    Canvas& operator=(const Canvas&) = delete;

    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override;

    // Copies `rect` of the source (all of it when null) with its top-left at
    // (x, y), laid over what is there.
    void draw(int32_t x, int32_t y, const platform::BitmapData& source, const platform::Rectangle* rect = nullptr);
    // The platform's copyPixels, applied only to the buffers the destination covers.
    void copyPixels(const platform::BitmapData& source, const platform::Rectangle& rect,
                    const platform::Point& destPoint, const platform::BitmapData* alphaBitmapData = nullptr,
                    const platform::Point* alphaPoint = nullptr, bool mergeAlpha = false);
    // Replaces the pixels of the rectangle with one colour (alpha ≤ 0: transparent black).
    void fill(const platform::Rectangle& rect, uint32_t color = 0, double alpha = 1);
    // Like fill when opaque; a translucent rectangle is blended over the pixels.
    void drawRect(const platform::Rectangle& rect, uint32_t color = 0, double alpha = 1);
    // Fills the rectangle with the texture repeated from the rectangle's corner.
    void fillTexture(const platform::Rectangle& rect, const std::shared_ptr<platform::BitmapData>& texture);
    // Renders the graphic into the canvas as if the canvas's origin were (x, y).
    void drawGraphic(int32_t x, int32_t y, Graphic& source);
    // ARGB pixel at (x, y); 0 outside the canvas.
    uint32_t getPixel(int32_t x, int32_t y) const;
    // Writes the ARGB pixel at (x, y); ignored outside the canvas.
    void setPixel(int32_t x, int32_t y, uint32_t color);
    // Moves the picture by (x, y) (plus the canvas's own position, see
    // drawGraphic). The picture is read as it was before the shift, so a
    // buffer already moved is not copied again into its neighbour.
    void shift(int32_t x = 0, int32_t y = 0);

    uint32_t get_color() const { return _color; }
    uint32_t set_color(uint32_t value);
    double get_alpha() const { return _alpha; }
    double set_alpha(double value);
    int32_t get_width() const { return _width; }
    int32_t get_height() const { return _height; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    // Platform blend mode name used when rendering; null draws normally.
    std::optional<std::string> blend;

    std::vector<std::shared_ptr<platform::BitmapData>> _buffers;
    int32_t _width = 0;
    int32_t _height = 0;
    int32_t _maxWidth = MAX_BUFFER;
    int32_t _maxHeight = MAX_BUFFER;
    std::shared_ptr<platform::Bitmap> _bitmap;
    uint32_t _color = 0xFFFFFF;
    double _alpha = 1;
    // Points at _colorTransform while the canvas is tinted or faded.
    const platform::ColorTransform* _tint = nullptr;
    platform::ColorTransform _colorTransform;
    platform::Matrix _matrix;
    std::shared_ptr<platform::BitmapData> _ref;
    int32_t _refWidth = 0;
    int32_t _refHeight = 0;
    platform::Rectangle _rect;
    // The scratch sprite's vector surface, shared with immediate drawing.
    platform::Graphics* _graphics = nullptr;
    // While a shift runs: the buffers as they were before it, which render reads.
    const std::vector<std::shared_ptr<platform::BitmapData>>* _shiftSource = nullptr;

protected:
    // For subclasses that need smaller buffers (a tile map keeps whole tiles
    // in each buffer). Limits below 1 are taken as 1.
    Canvas(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);

    // The buffer holding canvas pixel (x, y) and the pixel's place in it;
    // null outside the canvas.
    platform::BitmapData* bufferAt(int32_t x, int32_t y, int32_t& bx, int32_t& by) const;

private:
    void build(int32_t width, int32_t height);
    // Calls paint(buffer, ox, oy) for every buffer, with its offset in the canvas.
    template <class F>
    void eachBuffer(F paint);
    void updateTint();
};

} // namespace net::reruveruz::graphics
