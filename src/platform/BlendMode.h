#pragma once

namespace platform {

// Blend modes are passed around as their names; these are the names the
// platform understands. An empty name draws normally.
struct BlendMode {
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* ADD = "add";
    static constexpr const char* ALPHA = "alpha";
    static constexpr const char* DARKEN = "darken";
    static constexpr const char* DIFFERENCE = "difference";
    static constexpr const char* ERASE = "erase";
    static constexpr const char* HARDLIGHT = "hardlight";
    static constexpr const char* INVERT = "invert";
    static constexpr const char* LAYER = "layer";
    static constexpr const char* LIGHTEN = "lighten";
    static constexpr const char* MULTIPLY = "multiply";
    static constexpr const char* OVERLAY = "overlay";
    static constexpr const char* SCREEN = "screen";
    static constexpr const char* SUBTRACT = "subtract";
};

} // namespace platform
