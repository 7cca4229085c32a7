/*
 * Overlays one text format on another, member by member, so a partly filled format changes just
 * what it sets.
 */
#include "platform/TextFormat.h"

namespace platform {

void TextFormat::merge(const TextFormat& o) {
    // An unset optional is skipped, yet a set false, 0 or empty string still replaces the old
    // value.
    auto take = [](auto& mine, const auto& theirs) {
        if (theirs) mine = theirs;
    };
    take(font, o.font);
    take(size, o.size);
    take(color, o.color);
    take(bold, o.bold);
    take(italic, o.italic);
    take(underline, o.underline);
    take(url, o.url);
    take(target, o.target);
    take(align, o.align);
    take(leftMargin, o.leftMargin);
    take(rightMargin, o.rightMargin);
    take(indent, o.indent);
    take(blockIndent, o.blockIndent);
    take(leading, o.leading);
    take(letterSpacing, o.letterSpacing);
    take(kerning, o.kerning);
    take(bullet, o.bullet);
    take(tabStops, o.tabStops);
}

} // namespace platform
