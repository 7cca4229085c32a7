#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class TextField;
}

// The level's texts (its name, the prompts, the emblem's caption): one line,
// left-aligned, sized in pixels through the language's font scale.
namespace LevelText {

std::shared_ptr<platform::TextField> make(const std::string& text, double size, const std::string& font,
                                          uint32_t color);
// A new size for a text made by make(), in the same font.
void setSize(platform::TextField& field, double size);
void setColor(platform::TextField& field, uint32_t color);
double size(const platform::TextField& field);

} // namespace LevelText
