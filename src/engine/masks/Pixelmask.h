#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/ImageSource.h"
#include "engine/masks/Hitbox.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"

namespace platform {
class BitmapData;
}

namespace net::reruveruz::masks {

// Collides by the pixels of a bitmap whose alpha reaches `threshold`.
class Pixelmask : public Hitbox {
public:
    static constexpr const char* CLASS_NAME = "net.reruveruz.masks.Pixelmask";

    // Throws "Invalid Pixelmask source image." when the source yields no bitmap.
    explicit Pixelmask(const graphics::ImageSource& source, int32_t x = 0, int32_t y = 0);

    bool collideMask(Mask& other) override;
    bool collideHitbox(Hitbox& other) override;
    bool collidePixelmask(Pixelmask& other);
    void renderDebug(platform::Graphics& graphics) override;

    const std::shared_ptr<platform::BitmapData>& get_data() const { return _data; }
    // A null bitmap is refused (the mask keeps its bitmap).
    std::shared_ptr<platform::BitmapData> set_data(std::shared_ptr<platform::BitmapData> bitmap);

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    int32_t threshold = 1;
    std::shared_ptr<platform::BitmapData> _data;
    std::shared_ptr<platform::BitmapData> _debug;
    platform::Rectangle& _rect;
    platform::Point& _point;
    platform::Point& _point2;

private:
    uint32_t alphaThreshold() const;
};

} // namespace net::reruveruz::masks
