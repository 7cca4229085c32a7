#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "platform/Matrix.h"

namespace platform {
class Bitmap;
class DisplayObject;
class Sprite;
} // namespace platform

namespace net::reruveruz {

namespace graphics {
class Image;
}

// The engine's drawing surface: two game-sized buffers drawn alternately,
// a container for platform display objects beneath them, and advance layers
// above them, all under one sprite that can be moved, scaled and rotated.
// FP.buffer always names the bitmap that drawing goes into.
class Screen : public Object {
public:
    Screen();
    ~Screen() override;

    // Rebuilds the buffers at FP.width × FP.height and draws into buffer 0.
    void resize();
    // Starts a frame: the other buffer becomes the target.
    void swap();
    // Clears the target to transparent.
    void refresh();
    // Draws what follows into a fresh layer above the current buffer.
    void advance();
    // Opacity of the layer now being drawn, until the next swap.
    void setLayerAlpha(double alpha);
    // Ends a frame: shows the drawn buffer and its used layers. A frame with
    // nothing drawn in it, after one with nothing drawn either, leaves the
    // display as it is: both show the same.
    void redraw();
    // Shows a platform display object beneath the buffers in the frame being
    // drawn, above those shown before it in this frame. Called anew in every
    // render for what that frame shows: the frame's redraw takes away what
    // was not shown again, and what was stays in place untouched.
    void addGraphic(const std::shared_ptr<platform::DisplayObject>& object);
    // The same for a pointer to a kind of display object: one that lies in
    // its place already, as in most frames, is taken without making a
    // pointer to the base, which would touch the shared count.
    template <class Shown>
    void addGraphic(const std::shared_ptr<Shown>& object) {
        const platform::DisplayObject* raw = object.get();
        if (raw && !takeInPlace(raw)) place(std::shared_ptr<platform::DisplayObject>(object));
    }
    // Rebuilds the sprite's transform from position, origin, scale and angle.
    void update();
    // A new image over a copy of the buffer of the frame being drawn.
    std::shared_ptr<graphics::Image> capture() const;

    int32_t get_x() const { return _x; }
    int32_t set_x(int32_t value);
    int32_t get_y() const { return _y; }
    int32_t set_y(int32_t value);
    int32_t get_originX() const { return _originX; }
    int32_t set_originX(int32_t value);
    int32_t get_originY() const { return _originY; }
    int32_t set_originY(int32_t value);
    double get_scaleX() const { return _scaleX; }
    double set_scaleX(double value);
    double get_scaleY() const { return _scaleY; }
    double set_scaleY(double value);
    double get_scale() const { return _scale; }
    double set_scale(double value);
    // Degrees; a positive angle turns the screen anticlockwise as seen.
    double get_angle() const;
    double set_angle(double value);
    uint32_t get_color() const { return _color; }
    uint32_t set_color(uint32_t value);
    bool get_smoothing() const;
    bool set_smoothing(bool value);
    int32_t get_width() const { return _width; }
    int32_t get_height() const { return _height; }
    // The mouse in the screen's own (untransformed) pixels.
    int32_t get_mouseX() const;
    int32_t get_mouseY() const;
    // Both at once, for one reading of the pointer.
    std::array<int32_t, 2> get_mouse() const;

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    std::shared_ptr<platform::Sprite> _graphicContainer;
    std::shared_ptr<platform::Sprite> _sprite;
    std::vector<std::shared_ptr<platform::Bitmap>> _bitmap;
    // Pairs of layers [layer][buffer]; one pair exists after resize, and each
    // further advance in one frame adds a pair above the last.
    std::vector<std::array<std::shared_ptr<platform::Bitmap>, 2>> _bitmapAdvance;
    int32_t _advanced = 0;
    int32_t _current = 0;
    platform::Matrix _matrix;
    int32_t _x = 0;
    int32_t _y = 0;
    int32_t _width = 0;
    int32_t _height = 0;
    int32_t _originX = 0;
    int32_t _originY = 0;
    double _scaleX = 1;
    double _scaleY = 1;
    double _scale = 1;
    double _angle = 0;
    uint32_t _color = 0xFFFDFDFD; // background colour for the application to read

private:
    std::shared_ptr<platform::Bitmap> makeBuffer() const;
    void addAdvancePair();
    // Whether buffer `b` and its first `layers` layers hold nothing drawn
    // since they were last cleared.
    bool clear(size_t b, int32_t layers) const;

    // The version of each buffer's bitmap data when it was last cleared, and
    // the same for each layer pair.
    std::array<uint64_t, 2> _clearedAt{};
    std::vector<std::array<uint64_t, 2>> _layerClearedAt;
    // The buffer on show and how many of its layers.
    size_t _shown = 0;
    int32_t _shownLayers = 0;
    // Counts `object` as shown when it lies next in place already.
    bool takeInPlace(const platform::DisplayObject* object);
    // Puts `object`, not next in place, where the frame shows it next.
    void place(const std::shared_ptr<platform::DisplayObject>& object);
    // Objects passed to addGraphic in the frame being drawn.
    int _graphicsAdded = 0;
};

} // namespace net::reruveruz
