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

uint64_t& generation() {
    static uint64_t n = 0;
    return n;
}

std::vector<std::string>& fallbackNames() {
    static std::vector<std::string> names;
    return names;
}

// The game's own font configuration: made empty, not read from the system's
// configuration files, so it holds only the files registered with
// Font::registerFont. Without rules of the system's, nothing renames a
// family or changes hinting behind our back either.
FcConfig* fontConfig() {
    static FcConfig* config = FcConfigCreate();
    return config;
}

PangoFontMap* fontMap() {
    static PangoFontMap* map = [] {
        PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), fontConfig());
        return m;
    }();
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
        // Not the locale's: the language picks glyph forms and fallback order.
        pango_context_set_language(c, pango_language_from_string("en"));
        return c;
    }();
    return ctx;
}

void fontsChanged() {
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap()));
    pango_context_changed(textContext());
    ++generation();
    markChanged();
}

uint64_t fontGeneration() { return generation(); }

FontFace faceFor(const std::string& name) {
    auto it = registry().find(name);
    if (it != registry().end()) return it->second;
    FontFace f;
    // The framework's generic names stand for the first fallback font.
    if (name != "_sans" && name != "_serif" && name != "_typewriter") f.family = name;
    return f;
}

std::string familiesFor(const std::string& name) {
    std::string families = faceFor(name).family;
    for (const std::string& fallback : fallbackNames()) {
        auto it = registry().find(fallback);
        if (it == registry().end()) continue;
        if (!families.empty()) families += ',';
        families += it->second.family;
    }
    // Pango reads commas as separators; an empty list would be "sans".
    return families.empty() ? std::string("_") : families;
}

} // namespace detail

namespace {

// The face that the game's font configuration holds from `file`, if any.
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
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) throw Error("Cannot read the font file \"" + filePath + "\".");
    // One file reached by two paths (a link to the assets) is read once.
    std::string file = std::filesystem::canonical(filePath, ec).string();
    if (ec) file = filePath;
    // Fontconfig reads the file once, when it is added; the face's family,
    // weight and style are taken from what it read.
    FcConfig* config = detail::fontConfig();
    FcPattern* p = applicationFace(config, file);
    bool added = false;
    if (!p) {
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())))
            throw Error("Cannot read the font file \"" + filePath + "\".");
        p = applicationFace(config, file);
        if (!p) throw Error("Cannot read the font file \"" + filePath + "\".");
        added = true;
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
    if (known != detail::registry().end()) face.lineHeight = known->second.lineHeight;
    detail::registry()[name] = face;
    if (added) {
        detail::fontsChanged();
    } else {
        ++detail::generation();
        detail::markChanged();
    }
}

std::string Font::familyFor(const std::string& name) { return detail::faceFor(name).family; }

bool Font::isRegistered(const std::string& name) { return detail::registry().count(name) > 0; }

void Font::setLineHeight(const std::string& name, double ems) {
    auto it = detail::registry().find(name);
    if (it == detail::registry().end() || it->second.lineHeight == ems) return;
    it->second.lineHeight = ems > 0 ? ems : 0;
    ++detail::generation();
    detail::markChanged();
}

void Font::setFallback(const std::vector<std::string>& names) {
    if (detail::fallbackNames() == names) return;
    detail::fallbackNames() = names;
    ++detail::generation();
    detail::markChanged();
}

void Font::setLanguage(const std::string& code) {
    std::string tag = code.empty() ? std::string("en") : code;
    for (char& c : tag)
        if (c == '_') c = '-';
    PangoLanguage* language = pango_language_from_string(tag.c_str());
    if (pango_context_get_language(detail::textContext()) == language) return;
    pango_context_set_language(detail::textContext(), language);
    pango_context_changed(detail::textContext());
    ++detail::generation();
    detail::markChanged();
}

} // namespace platform
