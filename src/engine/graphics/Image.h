#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Graphic.h"
#include "engine/graphics/ImageSource.h"
#include "platform/ColorTransform.h"
#include "platform/Rectangle.h"

namespace platform {
class Bitmap;
class BitmapData;
struct Matrix;
} // namespace platform

namespace net::reruveruz::graphics {

// A bitmap graphic: shows the clip rectangle of a source bitmap, tinted and
// faded, placed through an origin, scaled and turned. The visible pixels
// live in a buffer of the clip's size that is rebuilt only when something
// feeding it changes (or once at unlock, when changes were batched).
class Image : public Graphic {
public:
    static constexpr double TINTING_MULTIPLY = 0;
    static constexpr double TINTING_COLORIZE = 1;

    // A null clip shows the whole source. A given clip is used itself, not
    // copied, so moving it later moves what is shown; a zero width or
    // height in it is set to the source's. Throws "Invalid source image."
    // when the source yields no bitmap.
    explicit Image(const ImageSource& source, std::shared_ptr<platform::Rectangle> clipRect = nullptr);
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static std::shared_ptr<Image> createRect(int32_t width, int32_t height, int32_t color = 0xFFFFFF,
                                             double alpha = 1);
    static std::shared_ptr<Image> createCircle(int32_t radius, int32_t color = 0xFFFFFF, double alpha = 1);
    static std::shared_ptr<Image> createGradient(int32_t width, int32_t height, double fromX, double fromY,
                                                 double toX, double toY, int32_t fromColor, int32_t toColor,
                                                 double fromAlpha = 1, double toAlpha = 1);

    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override;
    // Rebuilds the buffer from the source (deferred while locked).
    virtual void updateBuffer(bool clearBefore = false);
    // Recomputes the tint from alpha, colour, tinting and mode, then rebuilds.
    virtual void updateColorTransform();
    virtual void centerOrigin();
    virtual int32_t get_width() const;
    virtual int32_t set_width(int32_t value);
    virtual int32_t get_height() const;
    virtual int32_t set_height(int32_t value);
    virtual double get_scaledWidth() const;
    virtual double get_scaledHeight() const;

    // A new transparent buffer of the clip's size, replacing the old one.
    void createBuffer();
    // Fills the buffer with transparent black; nothing is rebuilt.
    void clear();
    void lock() { _locked = true; }
    void unlock();
    void centerOO() { centerOrigin(); }

    double get_alpha() const { return _alpha; }
    double set_alpha(double value);
    int32_t get_color() const { return _color; }
    int32_t set_color(int32_t value);
    double get_tinting() const { return _tintFactor; }
    double set_tinting(double value);
    double get_tintMode() const { return _tintMode; }
    double set_tintMode(double value);
    bool get_flipped() const { return _flipped; }
    bool set_flipped(bool value);
    const std::shared_ptr<platform::BitmapData>& get_drawMask() const { return _drawMask; }
    // Always rebuilds, with a clear, even for the mask already set.
    std::shared_ptr<platform::BitmapData> set_drawMask(std::shared_ptr<platform::BitmapData> value);
    const std::shared_ptr<platform::Rectangle>& get_clipRect() const { return _sourceRect; }
    const std::shared_ptr<platform::BitmapData>& get_source() const { return _source; }
    bool get_locked() const { return _locked; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    double angle = 0;
    double scale = 1;
    double scaleX = 1;
    double scaleY = 1;
    double originX = 0;
    double originY = 0;
    // Read with the scale and origin for every frame's placement: kept in
    // the same stretch of memory as them.
    std::shared_ptr<platform::Bitmap> _bitmap;
    double _alpha = 1;
    std::optional<std::string> blend;
    bool smooth = false;

    // The mirrored copies of image classes' bitmaps, by class name, for the
    // whole run.
    static std::map<std::string, std::shared_ptr<platform::BitmapData>> _flips;

    bool _locked = false;
    bool _needsClear = false;
    bool _needsUpdate = false;
    std::shared_ptr<platform::BitmapData> _source;
    // The clip: the caller's rectangle itself when one was given.
    std::shared_ptr<platform::Rectangle> _sourceRect;
    std::shared_ptr<platform::BitmapData> _buffer;
    platform::Rectangle _bufferRect;
    int32_t _color = 0xFFFFFF;
    double _tintFactor = 1;
    double _tintMode = 0;
    // Null while the tint is neutral, else &_colorTransform.
    platform::ColorTransform* _tint = nullptr;
    platform::ColorTransform _colorTransform;
    platform::Matrix& _matrix;
    std::shared_ptr<platform::BitmapData> _drawMask;
    std::optional<std::string> _class;
    bool _flipped = false;
    std::shared_ptr<platform::BitmapData> _flip;
};

} // namespace net::reruveruz::graphics
