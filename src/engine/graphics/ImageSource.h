#pragma once

#include <cstddef>
#include <memory>

#include "engine/FP.h"

namespace platform {
class BitmapData;
}

namespace net::reruveruz::graphics {

// Where a drawable takes its picture from: a bitmap used as it is, or an
// embedded image class whose bitmap comes from the shared image cache
// (FP.getBitmap), so every user of one class shares one bitmap.
struct ImageSource {
    ImageSource() = default;
    ImageSource(std::nullptr_t) {}
    ImageSource(std::shared_ptr<platform::BitmapData> bitmap) : bitmap(std::move(bitmap)) {}
    ImageSource(const ImageClass& imageClass) : imageClass(&imageClass) {}

    // The bitmap, or null when there is none (no source, or a class whose
    // instances carry no bitmap).
    std::shared_ptr<platform::BitmapData> resolve() const {
        if (imageClass) return FP::getBitmap(*imageClass);
        return bitmap;
    }

    std::shared_ptr<platform::BitmapData> bitmap;
    const ImageClass* imageClass = nullptr;
};

} // namespace net::reruveruz::graphics
