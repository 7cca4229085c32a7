#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Font.h"
#include "platform/TextField.h"
#include "platform/detail/Text.h"
#include "support/TestFiles.h"

// Pango matches fonts on threads of its own, and such a thread that drops
// the last reference to a font map's patterns takes them out of the map's
// table with no lock. The game keeps that from ever happening (see
// Font.cpp): a font change lays texts out with a new font map and leaves
// the caches of the earlier ones alone, and every fontset a map makes lives
// as long as the map. These tests check those two rules, not the race.

using namespace platform;

namespace {

// The game's copies, built beside the test program.
std::string gameFont(const char* file) { return (testsupport::testProgramFolder() / "fonts" / file).string(); }

const std::string kFontFile = gameFont("DejaVuSans.ttf");

std::shared_ptr<TextField> field(const std::string& text) {
    Font::registerFont("gfx-maps-sans", kFontFile);
    auto f = std::make_shared<TextField>();
    f->setDefaultTextFormat(TextFormat("gfx-maps-sans", 16, 0x000000));
    f->setText(text);
    return f;
}

PangoFontset* loadFontset(PangoFontMap* map, const std::string& description) {
    PangoContext* ctx = detail::textContext();
    PangoFontDescription* d = pango_font_description_from_string(description.c_str());
    PangoFontset* set = pango_font_map_load_fontset(map, ctx, d, pango_context_get_language(ctx));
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
    PangoFontset* cached = loadFontset(before, "DejaVu Sans 20px");
    ASSERT_NE(cached, nullptr);
    const size_t made = detail::fontMapsMade().size();

    // A font file no other test reads.
    Font::registerFont("gfx-maps-orbitron", gameFont("orbitron-medium.ttf"));
    PangoFontMap* after = detail::fontMapInUse();
    EXPECT_NE(after, before);
    ASSERT_EQ(detail::fontMapsMade().size(), made + 1);
    EXPECT_EQ(detail::fontMapsMade().back(), after);
    EXPECT_EQ(detail::fontMapsMade()[made - 1], before);

    // The earlier map is alive, its caches as they were: it gives the very
    // fontset it made before (a cleared map would make another).
    ASSERT_TRUE(PANGO_IS_FONT_MAP(before));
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
    g_object_unref(raw);
}

TEST(GfxFontMaps, AFontReadLaterLaysTextOutWithANewMap) {
    auto text = field("Atoms bond");
    const double width = text->textWidth();
    // A font file no other test reads.
    Font::registerFontLater("gfx-maps-later", gameFont("modenine.ttf"));
    PangoFontMap* before = detail::fontMapInUse();
    const size_t made = detail::fontMapsMade().size();
    Font::loadLaterFont("gfx-maps-later");
    ASSERT_TRUE(Font::isLoaded("gfx-maps-later"));
    EXPECT_NE(detail::fontMapInUse(), before);
    EXPECT_EQ(detail::fontMapsMade().size(), made + 1);
    EXPECT_TRUE(PANGO_IS_FONT_MAP(before));
    EXPECT_DOUBLE_EQ(text->textWidth(), width);
}

// Pango keeps the last 256 fontsets a map made and lets the older ones go;
// the game keeps them all.
TEST(GfxFontMaps, EveryFontsetAMapMadeLivesAsLongAsTheMap) {
    field("x")->textWidth();
    PangoFontMap* map = detail::fontMapInUse();
    PangoFontset* first = loadFontset(map, "DejaVu Sans 1px");
    ASSERT_NE(first, nullptr);
    PangoFontset* watched = first;
    g_object_add_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer*>(&watched));
    g_object_unref(first);
    for (int px = 2; px <= 320; ++px) g_object_unref(loadFontset(map, "DejaVu Sans " + std::to_string(px) + "px"));
    // Pango's cache let it go: the same description makes another fontset.
    PangoFontset* again = loadFontset(map, "DejaVu Sans 1px");
    EXPECT_NE(again, first);
    g_object_unref(again);
    // It is alive all the same.
    EXPECT_EQ(watched, first);
    if (watched) g_object_remove_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer*>(&watched));
}
