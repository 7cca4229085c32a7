/*
 * Makes and restyles single-line text fields. Sizes are multiplied by the font's language scale
 * and rounded, so size() returns the scaled value, not the one asked for.
 */
#include "puzzle/LevelText.h"

#include <cmath>

#include "shell/Language.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "shell/G.h"

namespace LevelText {

std::shared_ptr<platform::TextField> make(const std::string& text, double size, const std::string& font,
                                          uint32_t color) {
    auto field = G::makeText(text, size, font, color, std::nullopt, platform::TextField::AUTO_SIZE_LEFT);
    field->setMultiline(false);
    return field;
}

void setSize(platform::TextField& field, double size) {
    platform::TextFormat format = field.defaultTextFormat();
    const double scaled = std::floor(size * Language::getFontScale(format.font.value_or("")) + 0.5);
    // An unchanged size returns early, which keeps calls on every update cheap.
    if (format.size && *format.size == scaled) return;
    format.size = scaled;
    // The default format covers text set later, and setTextFormat the text already there.
    field.setDefaultTextFormat(format);
    field.setTextFormat(format);
}

void setColor(platform::TextField& field, uint32_t color) {
    if (field.textColor() == color) return;
    platform::TextFormat format = field.defaultTextFormat();
    format.color = color;
    field.setDefaultTextFormat(format);
    field.setTextColor(color);
}

double size(const platform::TextField& field) { return field.defaultTextFormat().size.value_or(0); }

} // namespace LevelText
