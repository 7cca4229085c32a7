#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Character and paragraph style for a TextField. An unset member means
// "leave as it is" when the format is applied to text, and "default" in a
// field's defaultTextFormat. Sizes are in pixels; color is 0xRRGGBB (the
// top byte is ignored when drawing).
class TextFormat {
public:
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";

    TextFormat() = default;
    explicit TextFormat(std::optional<std::string> font, std::optional<double> size = {},
                        std::optional<uint32_t> color = {}, std::optional<bool> bold = {},
                        std::optional<bool> italic = {}, std::optional<bool> underline = {},
                        std::optional<std::string> url = {}, std::optional<std::string> target = {},
                        std::optional<std::string> align = {}, std::optional<double> leftMargin = {},
                        std::optional<double> rightMargin = {}, std::optional<double> indent = {},
                        std::optional<double> leading = {})
        : font(std::move(font)), size(size), color(color), bold(bold), italic(italic), underline(underline),
          url(std::move(url)), target(std::move(target)), align(std::move(align)), leftMargin(leftMargin),
          rightMargin(rightMargin), indent(indent), leading(leading) {}

    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    // "left", "center", "right" or "justify".
    std::optional<std::string> align;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> blockIndent;
    // Extra pixels between lines.
    std::optional<double> leading;
    // Extra pixels between characters.
    std::optional<double> letterSpacing;
    std::optional<bool> kerning;
    std::optional<bool> bullet;
    std::optional<std::vector<int>> tabStops;

    // Members set in `other` replace those here.
    void merge(const TextFormat& other);
    bool operator==(const TextFormat& o) const = default;
};

} // namespace platform
