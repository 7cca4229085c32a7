#include "platform/detail/FontMaps.h"

#include <pango/pangofc-fontmap.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/detail/Text.h"

namespace platform::detail {

namespace {

// Pango 1.50 matches each new font pattern on two threads of its own
// ("[pango] FcFontSetMatch" and "FcFontSetSort"). Each holds a reference to
// the font map's patterns object for the pattern (which every fontset made
// for the pattern shares) and one to the map, and lets go of the patterns
// first, the map last. Whoever lets go of a patterns object last takes it
// out of the map's table of patterns, with no lock: were that one of
// pango's threads while the game's thread used the table, glib would read a
// table freed or half resized and divide by a size of 0 (SIGFPE). So pango's
// threads must never let go of a patterns object last:
//
// - A font map's caches are never cleared (that lets every fontset go at
//   once). When fonts join the configuration, texts are laid out with a new
//   font map on the same configuration (useNewFontMap).
// - A map keeps the first fontset it makes for each pattern: its patterns
//   object then outlives pango's threads, however soon pango's cache of the
//   last 256 fontsets lets the fontset go. A fontset pango makes again for
//   a pattern after letting the first go shares the first one's patterns
//   object (still alive, held by the one kept), so what is kept is bounded
//   by the fonts, sizes and languages laid out with the map, not by how
//   often they come round, and the patterns of one made again need no new
//   matching.
// - A map texts are no longer laid out with goes, with the fontsets kept
//   for it, once the only reference to it is ours. Pango's threads hold the
//   map until they are done with it, and only the game's thread starts
//   them (in load_fontset), so then none is at work on it: every patterns
//   object of the map is freed on the game's thread, with the map (the game
//   holds no fontset of its own, and pango only within a call). The fonts
//   of it that a layout made earlier still holds outlive it, as pango lets
//   them: the layout lays itself out again with the map in use before it is
//   measured or drawn.

struct FreeDescription {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct FreeOptions {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

// What pango makes the font pattern of a fontset of (pango_fc_make_pattern
// and the cairo font map's substitutions): the whole description (families,
// style, weight, variant, stretch, gravity, size, variations), the language,
// the size the context's matrix and resolution scale to, the context's font
// options and the program's name. On one font map, equal keys make equal
// patterns, which pango gives one patterns object. The key is never coarser
// than the pattern: families are compared as written (pango's comparison of
// descriptions ignores case), and the matrix and resolution in full. The
// font options are those set on the context: the text context is never
// updated from a cairo context (pango_cairo_update_context), which would
// merge a surface's into the pattern.
struct FontsetKey {
    std::unique_ptr<PangoFontDescription, FreeDescription> description;
    PangoLanguage* language = nullptr;
    std::array<double, 4> matrix{1, 0, 0, 1};
    double resolution = -1;
    std::unique_ptr<cairo_font_options_t, FreeOptions> options;
    std::optional<std::string> program;

    FontsetKey(PangoContext* context, const PangoFontDescription* desc, PangoLanguage* lang)
        : description(pango_font_description_copy(desc)) {
        language = lang || !context ? lang : pango_context_get_language(context);
        if (const PangoMatrix* m = context ? pango_context_get_matrix(context) : nullptr)
            matrix = {m->xx, m->xy, m->yx, m->yy};
        if (context) resolution = pango_cairo_context_get_resolution(context);
        if (const cairo_font_options_t* o = context ? pango_cairo_context_get_font_options(context) : nullptr)
            options.reset(cairo_font_options_copy(o));
        if (const char* name = g_get_prgname()) program = name;
    }

    bool operator==(const FontsetKey& o) const {
        const PangoFontDescription* a = description.get();
        const PangoFontDescription* b = o.description.get();
        return pango_font_description_equal(a, b) &&
               g_strcmp0(pango_font_description_get_family(a), pango_font_description_get_family(b)) == 0 &&
               language == o.language && std::memcmp(matrix.data(), o.matrix.data(), sizeof matrix) == 0 &&
               std::memcmp(&resolution, &o.resolution, sizeof resolution) == 0 &&
               (options ? o.options && cairo_font_options_equal(options.get(), o.options.get()) : !o.options) &&
               program == o.program;
    }
};

struct FontsetKeyHash {
    size_t operator()(const FontsetKey& k) const {
        size_t h = pango_font_description_hash(k.description.get());
        h = h * 31 + std::hash<const void*>()(k.language);
        h = h * 31 + std::hash<double>()(k.resolution);
        for (double d : k.matrix) h = h * 31 + std::hash<double>()(d);
        return h;
    }
};

// A font map kept (one reference of ours), with the fontsets kept for it
// (one reference each), by the key of their pattern.
struct KeptMap {
    PangoFontMap* map = nullptr;
    std::unordered_map<FontsetKey, PangoFontset*, FontsetKeyHash> fontsets;
    std::unordered_set<PangoFontset*> sets; // the same fontsets, to know them by
};

// Every font map kept, the one texts are laid out with now last.
std::vector<KeptMap>& keptMaps() {
    static auto* maps = new std::vector<KeptMap>;
    return *maps;
}

// The number of font maps newFontMap has made.
size_t mapsMade = 0;

KeptMap* kept(PangoFontMap* map) {
    for (KeptMap& k : keptMaps())
        if (k.map == map) return &k;
    return nullptr;
}

// Lets go of the earlier maps nothing else holds (see letGoOfIdleFonts), but
// never of `loading`, the map a fontset is being made with. The references
// are read on the game's thread, the only one that starts pango's threads:
// one of those that let go of its map touches neither it nor its patterns
// again.
void letGoOfIdle(PangoFontMap* loading) {
    auto& maps = keptMaps();
    PangoFontMap* inUse = fontMapInUse();
    for (size_t i = 0; i < maps.size();) {
        PangoFontMap* map = maps[i].map;
        if (map == inUse || map == loading || g_atomic_int_get(&G_OBJECT(map)->ref_count) != 1) {
            ++i;
            continue;
        }
        auto fontsets = std::move(maps[i].fontsets);
        maps.erase(maps.begin() + ptrdiff_t(i));
        for (auto& set : fontsets) g_object_unref(set.second);
        // The last reference: the map goes here, on this thread.
        g_object_unref(map);
    }
}

using LoadFontset = PangoFontset* (*)(PangoFontMap*, PangoContext*, const PangoFontDescription*, PangoLanguage*);
LoadFontset parentLoadFontset = nullptr;

// The font map's own loading of a fontset, keeping the first fontset for
// each pattern (see above). Pango's fontsets are made and used on the thread
// that lays text out, as the font map's other caches are.
PangoFontset* keepingLoadFontset(PangoFontMap* map, PangoContext* context, const PangoFontDescription* desc,
                                 PangoLanguage* language) {
    PangoFontset* set = parentLoadFontset(map, context, desc, language);
    KeptMap* k = set ? kept(map) : nullptr;
    if (k && !k->sets.count(set) && k->fontsets.try_emplace(FontsetKey(context, desc, language), set).second) {
        k->sets.insert(set);
        g_object_ref(set);
    }
    letGoOfIdle(map);
    return set;
}

void keepingClassInit(gpointer klass, gpointer) {
    PangoFontMapClass* c = PANGO_FONT_MAP_CLASS(klass);
    parentLoadFontset = c->load_fontset;
    c->load_fontset = keepingLoadFontset;
}

// Pango's cairo font map for FreeType (its type is not in pango's headers,
// so it is taken from one made for the purpose), with keepingLoadFontset.
// 0 if glib refuses the type: the maps are pango's own then, and only the
// first and last rules hold.
GType keepingFontMapType() {
    static const GType type = [] {
        PangoFontMap* probe = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!probe) return GType(0);
        const GType parent = G_OBJECT_TYPE(probe);
        g_object_unref(probe);
        GTypeQuery q;
        g_type_query(parent, &q);
        if (!q.type) return GType(0);
        GTypeInfo info{};
        info.class_size = guint16(q.class_size);
        info.class_init = keepingClassInit;
        info.instance_size = guint16(q.instance_size);
        return g_type_register_static(parent, "QuorvaneFontMap", &info, GTypeFlags(0));
    }();
    return type;
}

} // namespace

PangoFontMap* newFontMap() {
    FcConfig* config = fontConfig(); // the process's current configuration before pango starts
    const GType type = keepingFontMapType();
    PangoFontMap* m = type ? PANGO_FONT_MAP(g_object_new(type, nullptr))
                           : pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    // On a map that has made nothing yet: no cache to clear.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
    keptMaps().push_back(KeptMap{m, {}, {}});
    ++mapsMade;
    return m;
}

void letGoOfIdleFonts() { letGoOfIdle(nullptr); }

std::vector<PangoFontMap*> fontMapsKept() {
    std::vector<PangoFontMap*> maps;
    for (const KeptMap& k : keptMaps()) maps.push_back(k.map);
    return maps;
}

size_t fontMapsMade() { return mapsMade; }

size_t fontsetsKept(PangoFontMap* map) {
    const KeptMap* k = kept(map);
    return k ? k->fontsets.size() : 0;
}

} // namespace platform::detail
