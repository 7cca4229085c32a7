#include "platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>
#include <map>

#include "platform/Error.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/Text.h"

namespace platform {

namespace detail {

namespace {

std::map<std::string, FontFace>& registry() {
    static std::map<std::string, FontFace> faces;
    return faces;
}

PangoFontMap* fontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    return map;
}

} // namespace

PangoContext* textContext() {
    static PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(fontMap());
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        pango_cairo_context_set_resolution(c, 96);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return ctx;
}

void fontsChanged() {
    if (auto* fc = PANGO_FC_FONT_MAP(fontMap())) pango_fc_font_map_config_changed(fc);
    pango_context_changed(textContext());
    markChanged();
}

FontFace faceFor(const std::string& name) {
    auto it = registry().find(name);
    if (it != registry().end()) return it->second;
    FontFace f;
    // The framework's generic names.
    if (name == "_sans") f.family = "sans-serif";
    else if (name == "_serif") f.family = "serif";
    else if (name == "_typewriter") f.family = "monospace";
    else f.family = name;
    return f;
}

} // namespace detail

namespace {

// The face that fontconfig's application fonts hold from `file`, if any.
FcPattern* applicationFace(FcConfig* config, const std::string& file) {
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    if (!set) return nullptr;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) == FcResultMatch && f &&
            file == reinterpret_cast<const char*>(f))
            return set->fonts[i];
    }
    return nullptr;
}

} // namespace

void Font::registerFont(const std::string& name, const std::string& filePath) {
    auto known = detail::registry().find(name);
    if (known != detail::registry().end() && known->second.file == filePath) return;
    // Fontconfig reads the file once, when it is added; the face's family,
    // weight and style are taken from what it read. A file added before
    // (under another name) is not read again.
    FcConfig* config = FcConfigGetCurrent();
    FcPattern* p = applicationFace(config, filePath);
    if (!p) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(filePath, ec) ||
            !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(filePath.c_str())))
            throw Error("Cannot read the font file \"" + filePath + "\".");
        p = applicationFace(config, filePath);
        if (!p) throw Error("Cannot read the font file \"" + filePath + "\".");
    }
    detail::FontFace face;
    FcChar8* family = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch && family)
        face.family = reinterpret_cast<const char*>(family);
    if (PangoFontDescription* d = pango_fc_font_description_from_pattern(p, FALSE)) {
        face.weight = pango_font_description_get_weight(d);
        face.style = pango_font_description_get_style(d);
        pango_font_description_free(d);
    }
    if (face.family.empty()) throw Error("The font file \"" + filePath + "\" names no font family.");
    face.file = filePath;
    detail::registry()[name] = face;
    detail::fontsChanged();
}

std::string Font::familyFor(const std::string& name) { return detail::faceFor(name).family; }

bool Font::isRegistered(const std::string& name) { return detail::registry().count(name) > 0; }

} // namespace platform
