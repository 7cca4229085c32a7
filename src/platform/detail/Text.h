#pragma once

// Platform-internal: the pango side of text fields.

#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace platform::detail {

// The one pango context every text field lays out with: identity matrix,
// hinted metrics off and glyph positions unrounded, so a layout measures the
// same whatever scale it is later drawn at. Its font options are its own:
// it is never updated from a cairo context (see FontsetKey in FontMaps.cpp).
PangoContext* textContext();
// Called after a font file joins the game's font configuration, so pango
// sees it: texts are laid out anew, with a new font map (useNewFontMap).
void fontsChanged();
// Gives the text context a new font map on the game's font configuration,
// so that pango sees the fonts that joined it. A map's caches are never
// cleared: the earlier map is kept as it was until pango's font-matching
// threads are done with it (see FontMaps.cpp).
void useNewFontMap();
// The font map texts are laid out with now.
PangoFontMap* fontMapInUse();
// Counts changes of the fonts, the fallback and the language: a layout made
// before one is made again.
uint64_t fontGeneration();
// Whether fonts registered for later are still unread.
bool laterFacesWaiting();
// Reads the fonts registered for later that the character `c` of a text in
// the font `name` needs to be drawn as it would be with every font read.
void readFacesFor(const std::string& name, uint32_t c);

// What a registered font name stands for.
struct FontFace {
    std::string family;
    int weight = PANGO_WEIGHT_NORMAL;
    PangoStyle style = PANGO_STYLE_NORMAL;
    std::string file;
    double lineHeight = 0; // in ems; 0: the font's own
};
FontFace faceFor(const std::string& name);
// The pango family list for a font name: its family, then the fallback's.
std::string familiesFor(const std::string& name);

// A laid-out text field.
struct TextLayout {
    struct Line {
        double width = 0;
        double height = 0;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double top = 0;     // from the top of the text
        double logicalX = 0;
        int startChar = 0;
    };

    TextLayout() = default;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    ~TextLayout() {
        if (layout) g_object_unref(layout);
    }

    PangoLayout* layout = nullptr;
    uint64_t builtFor = ~uint64_t(0);
    std::vector<Line> lines;
    double textWidth = 0;
    double textHeight = 0;
    double inkBottom = 0; // from the top of the text
    double alignFactor = 0; // 0 left, 0.5 centre, 1 right
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0;
};

} // namespace platform::detail
