#pragma once

#include <cstdint>
#include <memory>

#include "engine/Graphic.h"
#include "engine/graphics/ImageSource.h"
#include "platform/Rectangle.h"

namespace net::reruveruz::graphics {

// The plainest bitmap graphic: the whole source copied unchanged at the
// graphic's position, its alpha laid over the target. A stamp without a
// source draws nothing.
class Stamp : public Graphic {
public:
    explicit Stamp(const ImageSource& source = nullptr, int32_t x = 0, int32_t y = 0);

    static std::shared_ptr<Stamp> createRect(int32_t width, int32_t height, int32_t color = 0xFFFFFF,
                                             double alpha = 1);

    void render(platform::BitmapData& target, platform::Point& point, platform::Point& camera) override;

    const std::shared_ptr<platform::BitmapData>& get_source() const { return _source; }
    // A null source stops the drawing and keeps the old rectangle.
    std::shared_ptr<platform::BitmapData> set_source(std::shared_ptr<platform::BitmapData> value);
    // 0 without a source.
    int32_t get_width() const;
    int32_t get_height() const;

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    std::shared_ptr<platform::BitmapData> _source;
    platform::Rectangle _sourceRect;
};

} // namespace net::reruveruz::graphics
