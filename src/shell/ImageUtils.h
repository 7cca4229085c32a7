#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Rectangle.h"

namespace platform {
class BitmapData;
class DisplayObject;
} // namespace platform

// Pictures resized with a choice of fit, and display objects captured as
// pictures. A static class.
//
// Styles: "constrainProportions" (the default) fits the picture inside the
// box keeping its proportions; "center" does the same on a picture of
// exactly the box's size, centred; "crop" covers the box (the result may
// be larger than it in one direction); "stretch" fills the box exactly.
class ImageUtils {
public:
    static constexpr const char* CONSTRAIN_PROPORTIONS = "constrainProportions";
    static constexpr const char* CENTER = "center";
    static constexpr const char* CROP = "crop";
    static constexpr const char* STRETCH = "stretch";
    // Pictures above this side are refused, as a picture of no pixels is.
    static constexpr int MAX_SIDE = 16384;

    // A new transparent picture; the source is not changed. A width or
    // height of 0 follows the other's factor (both 0: the source's size).
    // Throws platform::Error for an unknown style and for a result size
    // no picture can have. Downscaling goes by halves, which keeps detail
    // that one big step would skip.
    static std::shared_ptr<platform::BitmapData> resizeImage(const platform::BitmapData& source, double width,
                                                             double height,
                                                             const std::string& style = CONSTRAIN_PROPORTIONS);

    // Captures a picture (used as it is) or a display object (drawn into a
    // picture of its size), or only the part under `clip`; then, unless both
    // sizes are 0, resizes the capture. A picture returned unresized is the
    // source itself.
    static std::shared_ptr<platform::BitmapData> snapshot(const std::shared_ptr<platform::BitmapData>& source,
                                                          double width = 0, double height = 0,
                                                          const std::string& style = CONSTRAIN_PROPORTIONS,
                                                          const std::optional<platform::Rectangle>& clip = std::nullopt);
    static std::shared_ptr<platform::BitmapData> snapshot(const platform::DisplayObject& source, double width = 0,
                                                          double height = 0,
                                                          const std::string& style = CONSTRAIN_PROPORTIONS,
                                                          const std::optional<platform::Rectangle>& clip = std::nullopt);
};
