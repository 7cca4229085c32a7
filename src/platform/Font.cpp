#include "platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <memory>

#include "platform/Error.h"
#include "platform/detail/BackgroundWork.h"
#include "platform/detail/Cairo.h"
#include "platform/detail/FontMaps.h"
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

// Fonts registered for later: read when a text needs them (see
// registerFontLater), in the order they were registered.
struct LaterFace {
    std::string name;
    std::string path; // as given
    std::string file; // the file fontconfig reads
};
std::vector<LaterFace>& laterFaces() {
    static std::vector<LaterFace> faces;
    return faces;
}
std::map<std::string, double>& laterLineHeights() {
    static std::map<std::string, double> heights;
    return heights;
}

// The fonts read ahead on a thread of their own, each into a font
// configuration of its own (a scan touches nothing shared): the one to
// take the faces from.
struct ReadAhead {
    std::vector<std::string> files;
    std::future<std::vector<FcConfig*>> reading;
    bool taken = false;
    std::vector<FcConfig*> scans; // once taken, one per file (null where it failed)
};
std::unique_ptr<ReadAhead>& readAhead() {
    static std::unique_ptr<ReadAhead> ahead;
    return ahead;
}

} // namespace

// The game's own font configuration: made empty, not read from the system's
// configuration files, so it holds only the files registered with
// Font::registerFont. Without rules of the system's, nothing renames a
// family or changes hinting behind our back either.
//
// It is made the process's current configuration too: pango otherwise
// loads the system's configuration and scans its font folders on a thread
// of its own at start-up, and waits for that before the first text is laid
// out, though it never draws with them.
FcConfig* fontConfig() {
    static FcConfig* config = [] {
        FcConfig* c = FcConfigCreate();
        if (c) FcConfigSetCurrent(c);
        return c;
    }();
    return config;
}

PangoContext* textContext() {
    static PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(newFontMap());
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

void useNewFontMap() {
    // Layouts made with the context lay themselves out again with the new
    // map on their next use. The old map goes once pango's threads are done
    // with it (see FontMaps.cpp).
    PangoContext* ctx = textContext();
    pango_context_set_font_map(ctx, newFontMap());
    pango_context_changed(ctx);
    letGoOfIdleFonts();
}

PangoFontMap* fontMapInUse() { return pango_context_get_font_map(textContext()); }

void fontsChanged() {
    useNewFontMap();
    ++generation();
    markChanged();
}

uint64_t fontGeneration() { return generation(); }

bool laterFacesWaiting() { return !laterFaces().empty(); }

namespace {

// The characters each registered face draws, by font name.
std::map<std::string, FcCharSet*>& charsets() {
    static std::map<std::string, FcCharSet*> sets;
    return sets;
}

bool isLater(const std::string& name) {
    for (const LaterFace& f : laterFaces())
        if (f.name == name) return true;
    return false;
}

// Takes `name` off the fonts still to be read.
void forgetLater(const std::string& name) {
    auto& later = laterFaces();
    later.erase(std::remove_if(later.begin(), later.end(), [&](const LaterFace& f) { return f.name == name; }),
                later.end());
}

// Whether the face registered under `name` draws `c`; false when unknown.
bool draws(const std::string& name, uint32_t c) {
    auto it = charsets().find(name);
    return it != charsets().end() && it->second && FcCharSetHasChar(it->second, c);
}

} // namespace

void readFacesFor(const std::string& name, uint32_t c) {
    if (laterFaces().empty()) return;
    // Pango takes, for each character, the first font of the text's list
    // that draws it, and fonts outside the list only when none does. The
    // faces still unread that come in the list ahead of the first read face
    // drawing the character are read, in order, until one draws it: the
    // character is then drawn as it would be with every face read.
    auto settled = [&](const std::string& face) {
        if (isLater(face)) Font::loadLaterFont(face);
        return draws(face, c);
    };
    if (settled(name)) return;
    for (const std::string& fallback : fallbackNames())
        if (settled(fallback)) return;
    // Drawn by none of them: every face counts.
    Font::loadLaterFonts();
}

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

namespace {

// Takes the face fontconfig read into `p` into the registry under `name`.
void takeFace(const std::string& name, const std::string& filePath, FcPattern* p) {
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
    auto known = detail::registry().find(name);
    if (known != detail::registry().end()) {
        face.lineHeight = known->second.lineHeight;
    } else if (auto later = detail::laterLineHeights().find(name); later != detail::laterLineHeights().end()) {
        face.lineHeight = later->second;
    }
    detail::laterLineHeights().erase(name);
    detail::registry()[name] = face;
    FcCharSet* chars = nullptr;
    FcCharSet*& kept = detail::charsets()[name];
    if (kept) FcCharSetDestroy(kept);
    kept = FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) == FcResultMatch && chars ? FcCharSetCopy(chars) : nullptr;
    detail::forgetLater(name);
}

// The file fontconfig is given for `filePath`: one file reached by two
// paths (a link to the assets) is read once.
std::string fontFile(const std::string& filePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) throw Error("Cannot read the font file \"" + filePath + "\".");
    std::string file = std::filesystem::canonical(filePath, ec).string();
    return ec ? filePath : file;
}

} // namespace

void Font::registerFont(const std::string& name, const std::string& filePath) {
    auto known = detail::registry().find(name);
    if (known != detail::registry().end() && known->second.file == filePath) return;
    const std::string file = fontFile(filePath);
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
    takeFace(name, filePath, p);
    if (added) {
        detail::fontsChanged();
    } else {
        ++detail::generation();
        detail::markChanged();
    }
}

void Font::registerFontLater(const std::string& name, const std::string& filePath) {
    if (detail::registry().count(name)) {
        registerFont(name, filePath);
        return;
    }
    const std::string file = fontFile(filePath);
    if (applicationFace(detail::fontConfig(), file)) {
        registerFont(name, filePath); // read already: nothing to put off
        return;
    }
    detail::forgetLater(name);
    detail::laterFaces().push_back({name, filePath, file});
}

void Font::readLaterFontsAhead() {
    auto& ahead = detail::readAhead();
    if (ahead || detail::laterFaces().empty()) return;
    ahead = std::make_unique<detail::ReadAhead>();
    for (const detail::LaterFace& f : detail::laterFaces()) ahead->files.push_back(f.file);
    ahead->reading = std::async(std::launch::async, [files = ahead->files] {
        detail::yieldToFrames();
        std::vector<FcConfig*> scans;
        for (const std::string& file : files) {
            FcConfig* scan = FcConfigCreate();
            if (scan && !FcConfigAppFontAddFile(scan, reinterpret_cast<const FcChar8*>(file.c_str()))) {
                FcConfigDestroy(scan);
                scan = nullptr;
            }
            scans.push_back(scan);
        }
        return scans;
    });
}

namespace {

// Reads the fonts registered for later that `wanted` picks, taking what was
// read ahead for them.
template <class Wanted>
void readLater(Wanted&& wanted) {
    auto& later = detail::laterFaces();
    std::vector<detail::LaterFace> faces;
    for (const detail::LaterFace& f : later)
        if (wanted(f)) faces.push_back(f);
    if (faces.empty()) return;
    auto& ahead = detail::readAhead();
    if (ahead && !ahead->taken) {
        ahead->scans = ahead->reading.get();
        ahead->taken = true;
    }
    FcConfig* config = detail::fontConfig();
    bool added = false;
    for (const detail::LaterFace& f : faces) {
        FcPattern* p = applicationFace(config, f.file);
        if (!p) {
            FcFontSet* into = FcConfigGetFonts(config, FcSetApplication);
            FcFontSet* read = nullptr;
            for (size_t k = 0; ahead && k < ahead->files.size() && k < ahead->scans.size(); ++k)
                if (ahead->files[k] == f.file && ahead->scans[k]) read = FcConfigGetFonts(ahead->scans[k], FcSetApplication);
            if (into && read) {
                // What the thread read, as adding the file here would have.
                for (int i = 0; i < read->nfont; ++i) {
                    FcPatternReference(read->fonts[i]);
                    if (!FcFontSetAdd(into, read->fonts[i])) FcPatternDestroy(read->fonts[i]);
                }
            } else {
                FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.file.c_str()));
            }
            p = applicationFace(config, f.file);
            if (p) added = true;
        }
        try {
            if (!p) throw Error("Cannot read the font file \"" + f.path + "\".");
            takeFace(f.name, f.path, p);
        } catch (const Error& e) {
            // Its texts are drawn with the other fonts, as if it had never
            // been registered.
            std::cerr << e.what() << std::endl;
            detail::forgetLater(f.name);
        }
    }
    if (later.empty() && ahead) {
        for (FcConfig* scan : ahead->scans)
            if (scan) FcConfigDestroy(scan);
        ahead.reset();
    }
    if (added) {
        // Pango sees the new faces. Nothing laid out so far looks any
        // different with them (see detail::readFacesFor), so the layouts
        // and pictures made are kept.
        detail::useNewFontMap();
    }
}

} // namespace

void Font::loadLaterFonts() {
    readLater([](const detail::LaterFace&) { return true; });
}

void Font::loadLaterFont(const std::string& name) {
    readLater([&](const detail::LaterFace& f) { return f.name == name; });
}

bool Font::isLoaded(const std::string& name) { return detail::registry().count(name) > 0; }

std::string Font::familyFor(const std::string& name) {
    if (detail::isLater(name)) loadLaterFonts();
    return detail::faceFor(name).family;
}

bool Font::isRegistered(const std::string& name) { return detail::registry().count(name) > 0 || detail::isLater(name); }

void Font::setLineHeight(const std::string& name, double ems) {
    if (detail::isLater(name)) {
        detail::laterLineHeights()[name] = ems > 0 ? ems : 0;
        return;
    }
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
