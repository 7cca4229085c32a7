#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/TextField.h"
#include "platform/detail/FontMaps.h"
#include "platform/detail/Text.h"
#include "support/TestFiles.h"

// Pango matches fonts on threads of its own, and such a thread that drops
// the last reference to a font map's patterns takes them out of the map's
// table with no lock. The game keeps that from ever happening (see
// FontMaps.cpp): a font change lays texts out with a new font map and leaves
// the caches of the earlier ones alone, a map keeps the first fontset it
// makes for each pattern, and an earlier map goes once nothing else holds
// it. These tests hold an earlier map themselves where pango's threads
// would, and check those rules, not the race. Fonts registered and maps made
// last for the process, so each test brings a font file or a map of its own
// that no earlier run has seen.

using namespace platform;

namespace {

// The game's copies, built beside the test program.
std::string gameFont(const char* file) { return (testsupport::testProgramFolder() / "fonts" / file).string(); }

const std::string kFontFile = gameFont("DejaVuSans.ttf");

// A small font of the game's at a path the font configuration has never
// read, so that registering it makes a font join, however many times the
// test has run before.
std::string newFontFile() { return testsupport::freshFontFile("orbitron-medium.ttf"); }

std::shared_ptr<TextField> field(const std::string& text) {
    Font::registerFont("gfx-maps-sans", kFontFile);
    auto f = std::make_shared<TextField>();
    f->setDefaultTextFormat(TextFormat("gfx-maps-sans", 16, 0x000000));
    f->setText(text);
    return f;
}

PangoFontset* loadFontset(PangoFontMap* map, const std::string& description, PangoContext* ctx = nullptr,
                          PangoLanguage* language = nullptr) {
    if (!ctx) ctx = detail::textContext();
    PangoFontDescription* d = pango_font_description_from_string(description.c_str());
    PangoFontset* set = pango_font_map_load_fontset(map, ctx, d, language ? language : pango_context_get_language(ctx));
    pango_font_description_free(d);
    return set;
}

// The font map of the font the layout's first run is drawn with.
PangoFontMap* mapOfFirstRun(PangoLayout* layout) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || !line->runs) return nullptr;
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    return pango_font_get_font_map(run->item->analysis.font);
}

// A reference to a font map, as one of pango's threads at work on it holds.
class Holding {
public:
    explicit Holding(PangoFontMap* map) : map_(PANGO_FONT_MAP(g_object_ref(map))) {}
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;
    ~Holding() { release(); }
    void release() {
        if (map_) g_object_unref(map_);
        map_ = nullptr;
    }

private:
    PangoFontMap* map_;
};

// Tells whether an object is still alive, without keeping it.
class Watch {
public:
    explicit Watch(gpointer object) { g_weak_ref_init(&ref_, object); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { g_weak_ref_clear(&ref_); }
    bool alive() {
        gpointer object = g_weak_ref_get(&ref_);
        if (object) g_object_unref(object);
        return object != nullptr;
    }

private:
    GWeakRef ref_;
};

bool kept(PangoFontMap* map) {
    const std::vector<PangoFontMap*> maps = detail::fontMapsKept();
    return std::find(maps.begin(), maps.end(), map) != maps.end();
}

// Lets go of what nothing works on any more until `done`. Pango's threads
// that the test started end within milliseconds of their matching, even on
// a loaded machine: this stops as soon as `done` holds, and gives up after
// a few seconds.
bool letGoUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        detail::letGoOfIdleFonts();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        g_usleep(1000);
    }
}

// A font map that has made nothing yet, texts laid out with it, as after a
// font change.
PangoFontMap* newMapInUse() {
    detail::useNewFontMap();
    return detail::fontMapInUse();
}

} // namespace

TEST(GfxFontMaps, AFontJoiningLaysTextOutWithANewMapAndLeavesTheEarlierMapsCachesAlone) {
    auto text = field("Atoms bond");
    const double width = text->textWidth();
    const double height = text->textHeight();

    // A layout of pango's own, made before the change as the text fields'
    // are, and a fontset cached by the map in use.
    PangoContext* ctx = detail::textContext();
    PangoLayout* raw = pango_layout_new(ctx);
    pango_layout_set_text(raw, "Atoms bond", -1);
    PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans 16px");
    pango_layout_set_font_description(raw, d);
    pango_font_description_free(d);
    PangoRectangle rawBefore;
    pango_layout_get_extents(raw, nullptr, &rawBefore);
    PangoFontMap* before = detail::fontMapInUse();
    EXPECT_EQ(mapOfFirstRun(raw), before);
    Holding held(before);
    Watch beforeAlive(before);
    PangoFontset* cached = loadFontset(before, "DejaVu Sans 20px");
    ASSERT_NE(cached, nullptr);

    // A font file read for the first time: one new map.
    const size_t made = detail::fontMapsMade();
    Font::registerFont("gfx-maps-orbitron", newFontFile());
    PangoFontMap* after = detail::fontMapInUse();
    EXPECT_NE(after, before);
    EXPECT_EQ(detail::fontMapsMade(), made + 1);
    EXPECT_EQ(detail::fontMapsKept().back(), after);
    EXPECT_TRUE(kept(before));

    // The earlier map, still held, has its caches as they were: it gives the
    // very fontset it made before (a cleared map would make another).
    PangoFontset* again = loadFontset(before, "DejaVu Sans 20px");
    EXPECT_EQ(again, cached);
    g_object_unref(again);
    g_object_unref(cached);

    // The new map draws with the new font.
    const std::string orbitron = Font::familyFor("gfx-maps-orbitron");
    PangoFontset* set = loadFontset(after, orbitron + " 20px");
    ASSERT_NE(set, nullptr);
    PangoFont* font = pango_fontset_get_font(set, 'A');
    PangoFontDescription* drawn = pango_font_describe(font);
    EXPECT_EQ(pango_font_description_get_family(drawn), orbitron);
    pango_font_description_free(drawn);
    g_object_unref(font);
    g_object_unref(set);

    // What was laid out before lays out again, with the new map, the same.
    EXPECT_DOUBLE_EQ(text->textWidth(), width);
    EXPECT_DOUBLE_EQ(text->textHeight(), height);
    PangoRectangle rawAfter;
    pango_layout_get_extents(raw, nullptr, &rawAfter);
    EXPECT_EQ(rawAfter.width, rawBefore.width);
    EXPECT_EQ(rawAfter.height, rawBefore.height);
    EXPECT_EQ(mapOfFirstRun(raw), after);

    // Once nothing holds the earlier map, it goes, and what it laid out
    // measures the same with the map in use.
    held.release();
    EXPECT_TRUE(letGoUntil([&] { return !beforeAlive.alive(); }));
    EXPECT_FALSE(kept(before));
    EXPECT_EQ(detail::fontMapsKept().back(), after);
    pango_layout_set_text(raw, "Atoms bond!", -1);
    pango_layout_set_text(raw, "Atoms bond", -1);
    pango_layout_get_extents(raw, nullptr, &rawAfter);
    EXPECT_EQ(rawAfter.width, rawBefore.width);
    EXPECT_DOUBLE_EQ(text->textWidth(), width);
    g_object_unref(raw);
}

TEST(GfxFontMaps, AFontReadLaterLaysTextOutWithANewMap) {
    auto text = field("Atoms bond");
    const double width = text->textWidth();
    // A font name and file new to this run.
    static int runs = 0;
    const std::string name = "gfx-maps-later-" + std::to_string(++runs);
    Font::registerFontLater(name, newFontFile());
    ASSERT_FALSE(Font::isLoaded(name));
    PangoFontMap* before = detail::fontMapInUse();
    Holding held(before);
    Watch beforeAlive(before);
    const size_t made = detail::fontMapsMade();
    Font::loadLaterFont(name);
    ASSERT_TRUE(Font::isLoaded(name));
    EXPECT_NE(detail::fontMapInUse(), before);
    EXPECT_EQ(detail::fontMapsMade(), made + 1);
    EXPECT_EQ(detail::fontMapsKept().back(), detail::fontMapInUse());
    EXPECT_TRUE(kept(before));
    EXPECT_DOUBLE_EQ(text->textWidth(), width);
    held.release();
    EXPECT_TRUE(letGoUntil([&] { return !beforeAlive.alive(); }));
    EXPECT_DOUBLE_EQ(text->textWidth(), width);
}

// Pango keeps the last 256 fontsets a map made and lets the older ones go;
// one made again for the same pattern shares the first one's patterns, which
// the map keeps alive with the first.
TEST(GfxFontMaps, AMapKeepsTheFirstFontsetOfEachPatternAndNoMore) {
    field("x")->textWidth();
    PangoFontMap* map = newMapInUse();
    PangoFontset* first = loadFontset(map, "DejaVu Sans 1px");
    ASSERT_NE(first, nullptr);
    Watch firstAlive(first);
    g_object_unref(first);
    auto pass = [&] {
        for (int px = 1; px <= 320; ++px) g_object_unref(loadFontset(map, "DejaVu Sans " + std::to_string(px) + "px"));
    };
    pass();
    const size_t keptAfterOnePass = detail::fontsetsKept(map);
    EXPECT_EQ(keptAfterOnePass, 320u);

    // Pango's cache let the first go: the same description makes another
    // fontset. The first is alive all the same.
    PangoFontset* again = loadFontset(map, "DejaVu Sans 1px");
    EXPECT_NE(again, first);
    g_object_unref(again);
    EXPECT_TRUE(firstAlive.alive());

    // Over and over, each fontset is made anew, and no more are kept.
    pass();
    pass();
    EXPECT_EQ(detail::fontsetsKept(map), keptAfterOnePass);
}

// Every part of what pango makes a fontset's pattern of tells the fontsets
// kept apart: one kept for a pattern never stands for another's.
TEST(GfxFontMaps, FontsetsOfDifferentPatternsAreKeptApart) {
    field("x")->textWidth();
    PangoFontMap* map = newMapInUse();
    struct Row {
        const char* what;
        const char* description;
        const char* language;
        std::function<void(PangoContext*)> context;
    };
    const std::vector<Row> rows = {
        {"the first", "DejaVu Sans 23.25px", "en", {}},
        {"size", "DejaVu Sans 23.75px", "en", {}},
        {"size in points", "DejaVu Sans 17.5", "en", {}},
        {"families", "DejaVu Sans,Orbitron 23.25px", "en", {}},
        {"weight", "DejaVu Sans Bold 23.25px", "en", {}},
        {"style", "DejaVu Sans Italic 23.25px", "en", {}},
        {"stretch", "DejaVu Sans Condensed 23.25px", "en", {}},
        {"variant", "DejaVu Sans Small-Caps 23.25px", "en", {}},
        {"variations", "DejaVu Sans 23.25px @wght=500", "en", {}},
        {"gravity", "DejaVu Sans Rotated-Left 23.25px", "en", {}},
        {"language", "DejaVu Sans 23.25px", "ja", {}},
        {"matrix", "DejaVu Sans 23.25px", "en",
         [](PangoContext* c) {
             PangoMatrix m = PANGO_MATRIX_INIT;
             pango_matrix_scale(&m, 2, 2);
             pango_context_set_matrix(c, &m);
         }},
        {"resolution", "DejaVu Sans 23.25px", "en", [](PangoContext* c) { pango_cairo_context_set_resolution(c, 72); }},
        {"font options", "DejaVu Sans 23.25px", "en",
         [](PangoContext* c) {
             cairo_font_options_t* o = cairo_font_options_copy(pango_cairo_context_get_font_options(c));
             cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
             pango_cairo_context_set_font_options(c, o);
             cairo_font_options_destroy(o);
         }},
    };
    for (const Row& row : rows) {
        // A context on the map such as the text context, but for the row's part.
        PangoContext* ctx = pango_font_map_create_context(map);
        pango_cairo_context_set_font_options(ctx, pango_cairo_context_get_font_options(detail::textContext()));
        pango_cairo_context_set_resolution(ctx, pango_cairo_context_get_resolution(detail::textContext()));
        if (row.context) row.context(ctx);
        const size_t before = detail::fontsetsKept(map);
        PangoLanguage* language = pango_language_from_string(row.language);
        g_object_unref(loadFontset(map, row.description, ctx, language));
        EXPECT_EQ(detail::fontsetsKept(map), before + 1) << row.what;
        g_object_unref(loadFontset(map, row.description, ctx, language));
        EXPECT_EQ(detail::fontsetsKept(map), before + 1) << row.what << ", again";
        g_object_unref(ctx);
    }
}
