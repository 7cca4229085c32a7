#pragma once

// Platform-internal: the pango font maps texts are laid out with, and what
// is kept of them so that pango's font-matching threads never free what the
// game's thread may be using (see FontMaps.cpp).

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstddef>
#include <vector>

namespace platform::detail {

// The game's own font configuration (see Font.cpp).
FcConfig* fontConfig();
// A new font map on the game's font configuration. It is kept, with the
// first fontset it makes for each font pattern, until texts are laid out
// with another map and nothing else holds it (pango's threads do while at
// work on it).
PangoFontMap* newFontMap();
// Lets go of the font maps texts are no longer laid out with that nothing
// else holds, with their fontsets. Done whenever a map makes a fontset or
// texts move to a new map.
void letGoOfIdleFonts();
// The font maps kept, the one texts are laid out with now last.
std::vector<PangoFontMap*> fontMapsKept();
// The number of font maps made so far (by newFontMap), kept or let go.
size_t fontMapsMade();
// The number of fontsets kept for `map` (0 for a map not kept).
size_t fontsetsKept(PangoFontMap* map);

} // namespace platform::detail
