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
// A new font map on the game's font configuration. It is kept for the
// process's life, with the first fontset it makes for each font pattern.
PangoFontMap* newFontMap();
// The font maps kept, the one texts are laid out with now last.
std::vector<PangoFontMap*> fontMapsKept();
// The number of fontsets kept for `map` (0 for a map not kept).
size_t fontsetsKept(PangoFontMap* map);

} // namespace platform::detail
