// Fonts joining the configuration while texts are laid out, as the game
// does when it reads a CJK face a language needs (read ahead on a thread of
// its own, so it joins at once), done over and over so that pango's
// font-matching threads ("[pango] FcFontSetMatch", "FcFontSetSort") are
// still at work when the next font joins. Run by hand, many times over (it ends on its own, with 0 when
// nothing went wrong): a run dying of a signal is the race it looks for.
//
//   font_join_stress game      texts laid out and fonts read through
//                              platform::Font and TextField
//   font_join_stress clearing  the same with one pango font map whose caches
//                              are cleared whenever a font joins
//                              (pango_fc_font_map_config_changed), as the
//                              game once did: it shows the program finds
//                              the race
//
// Optional arguments: the number of fonts joining (50), and of fontsets
// loaded on each side of a join (40).
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Font.h"
#include "platform/TextField.h"
#include "platform/detail/Text.h"

using namespace platform;

namespace {

const char* const kLanguages[] = {"en", "ja", "ko", "zh-hans", "zh-hant", "de", "fr", "es", "it", "pt", "ru"};
// Each drawn by the fonts named first, so the fonts joining are read only
// when the program says.
const char* const kTexts[] = {"Atoms bond 0123", "原子の結合", "原子键合", "Атомы"};

// What the texts are laid out and the fonts joined with.
struct Way {
    std::function<void(const std::string& language)> setLanguage;
    std::function<void(const std::string& text, double px)> layOut;
    // Loads the fontset for a size without drawing with it: pango's
    // threads are then left matching while the program goes on.
    std::function<void(double px)> loadFontset;
    // Has the nth font copy join the configuration.
    std::function<void(int n)> join;
};

// Through the game's own font code.
Way gameWay(const std::string& fonts, const std::vector<std::string>& copies) {
    Font::registerFont("stress-sans", fonts + "/DejaVuSans.ttf");
    Font::registerFont("stress-jp", fonts + "/NotoSansJP-Light.otf");
    Font::setFallback({"stress-sans", "stress-jp"});
    for (size_t n = 0; n < copies.size(); ++n) Font::registerFontLater("stress-joined-" + std::to_string(n), copies[n]);
    Font::readLaterFontsAhead();
    Way w;
    w.setLanguage = [](const std::string& language) { Font::setLanguage(language); };
    w.layOut = [](const std::string& text, double px) {
        TextField t;
        t.setDefaultTextFormat(TextFormat("stress-sans", px, 0));
        t.setText(text);
        (void)t.textWidth();
    };
    w.loadFontset = [](double px) {
        PangoContext* ctx = detail::textContext();
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, detail::familiesFor("stress-sans").c_str());
        pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
        if (PangoFontset* set = pango_context_load_fontset(ctx, d, pango_context_get_language(ctx)))
            g_object_unref(set);
        pango_font_description_free(d);
    };
    w.join = [](int n) { Font::loadLaterFont("stress-joined-" + std::to_string(n)); };
    return w;
}

// One pango font map whose caches are cleared as each font joins.
Way clearingWay(const std::string& fonts, const std::vector<std::string>& copies) {
    static FcConfig* config = FcConfigCreate();
    FcConfigSetCurrent(config);
    for (const char* f : {"/DejaVuSans.ttf", "/NotoSansJP-Light.otf"})
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>((fonts + f).c_str()));
    static PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    static PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_cairo_context_set_resolution(ctx, 96);
    auto description = [](double px) {
        PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans,Noto Sans JP Light");
        pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
        return d;
    };
    Way w;
    w.setLanguage = [](const std::string& language) {
        pango_context_set_language(ctx, pango_language_from_string(language.c_str()));
    };
    w.layOut = [description](const std::string& text, double px) {
        PangoLayout* l = pango_layout_new(ctx);
        PangoFontDescription* d = description(px);
        pango_layout_set_font_description(l, d);
        pango_font_description_free(d);
        pango_layout_set_text(l, text.c_str(), -1);
        PangoRectangle r;
        pango_layout_get_extents(l, nullptr, &r);
        g_object_unref(l);
    };
    w.loadFontset = [description](double px) {
        PangoFontDescription* d = description(px);
        if (PangoFontset* set = pango_context_load_fontset(ctx, d, pango_context_get_language(ctx)))
            g_object_unref(set);
        pango_font_description_free(d);
    };
    // The copies read ahead, each into a configuration of its own.
    auto scans = std::make_shared<std::vector<FcConfig*>>();
    for (const std::string& file : copies) {
        scans->push_back(FcConfigCreate());
        FcConfigAppFontAddFile(scans->back(), reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    w.join = [scans](int n) {
        FcFontSet* into = FcConfigGetFonts(config, FcSetApplication);
        FcFontSet* read = FcConfigGetFonts((*scans)[size_t(n)], FcSetApplication);
        for (int i = 0; into && read && i < read->nfont; ++i) {
            FcPatternReference(read->fonts[i]);
            FcFontSetAdd(into, read->fonts[i]);
        }
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    };
    return w;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "game" && mode != "clearing") {
        std::fprintf(stderr, "usage: font_join_stress game|clearing [fonts joining] [loads]\n");
        return 2;
    }
    const int joins = argc > 2 ? std::atoi(argv[2]) : 50;
    const int loads = argc > 3 ? std::atoi(argv[3]) : 40;
    const std::string fonts = std::filesystem::path(Assets::path("fonts/DejaVuSans.ttf")).parent_path().string();

    // Copies of a small font, each a file the configuration has not read.
    char folder[] = "/tmp/font-join-stress-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    std::vector<std::string> copies;
    for (int n = 0; n < joins; ++n) {
        copies.push_back(std::string(folder) + "/joined-" + std::to_string(n) + ".ttf");
        std::filesystem::copy_file(fonts + "/orbitron-medium.ttf", copies.back());
    }

    Way way = mode == "game" ? gameWay(fonts, copies) : clearingWay(fonts, copies);
    // Sizes never laid out before, so that every text makes new patterns
    // and pango starts its threads for them.
    int step = 0;
    auto nextSize = [&] { return 6 + 0.05 * (step++ % 6000); };
    for (int n = 0; n < joins; ++n) {
        way.setLanguage(kLanguages[n % std::size(kLanguages)]);
        for (int i = 0; i < 2; ++i) way.layOut(kTexts[(n + i) % std::size(kTexts)], nextSize());
        for (int i = 0; i < loads; ++i) way.loadFontset(nextSize());
        way.join(n);
        for (int i = 0; i < loads; ++i) way.loadFontset(nextSize());
        for (int i = 0; i < 2; ++i) way.layOut(kTexts[(n + i) % std::size(kTexts)], nextSize());
    }
    std::filesystem::remove_all(folder);
    std::printf("%s: %d fonts joined, %d sizes laid out\n", mode.c_str(), joins, step);
    return 0;
}
