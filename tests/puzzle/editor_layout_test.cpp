// The editor's view in every language of the table at the common window
// sizes: the grid fills the window's shorter side, the open palette stands
// whole inside the window, the hint of the button under the pointer reads
// on a plate of its own with no brush over it, and the notice of a copied
// link covers no cell that can hold an atom.

#include <algorithm>
#include <cmath>
#include <map>

#include "shell/Language.h"
#include "puzzle/editor_fixture.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

using platform::Rectangle;

// Relative luminance of an sRGB colour.
double luminance(uint32_t rgb) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool overlap(const Rectangle& a, const Rectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string describe(const Rectangle& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class EditorLayout : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The shipped language table and fonts, beside the test program.
        const fs::path assets = shelltest::builtAssets();
        if (!fs::exists(assets / "text/language.txt") || !fs::exists(assets / "images/buttons.png"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
    }

    void start(const std::string& code, int w, int h) {
        TearDown();
        SetUp();
        startEditor(w, h, {{"windowed", true}, {"localeCode", code}});
    }

    // A box of the view (its own pixels) on the stage.
    Rectangle onStage(double x, double y, double width, double height) const {
        return {x * Editor::viewScale, y * Editor::viewScale, width * Editor::viewScale, height * Editor::viewScale};
    }

    // The lines of a hint that hold text, on the stage.
    Rectangle hintBox(const Button& button) const {
        const auto& hint = *button.hint;
        const std::string& text = hint.get_text();
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const double lineHeight = (hint.get_textHeight() - 4.0) / lines;
        return onStage(button.x + hint.x - hint.originX + 2, button.y + hint.y + 2, hint.get_textWidth() - 4,
                       lineHeight * (lines - 1));
    }

    // The colour most pixels of a box of the composed window have.
    uint32_t commonColour(const Rectangle& box) {
        stage->renderAll();
        std::map<uint32_t, int> counts;
        const int stride = stage->frameStride() / 4;
        for (int y = static_cast<int>(std::ceil(box.y)); y < box.y + box.height; ++y)
            for (int x = static_cast<int>(std::ceil(box.x)); x < box.x + box.width; ++x)
                ++counts[stage->frameData()[size_t(y) * stride + x] & 0xFFFFFF];
        return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    }
};

TEST_F(EditorLayout, TheViewFillsTheWindowAndItsPaletteHintAndNoticeKeepClearInEveryLanguage) {
    const std::vector<shelltest::LayoutCase> cases = shelltest::layoutCases();
    ASSERT_GE(cases.size(), 3 * 7u) << "the shipped table's languages";
    for (const shelltest::LayoutCase& c : cases) {
        SCOPED_TRACE(c.name());
        const auto& [code, w, h, margin] = c;
        auto inside = [&](const Rectangle& r) {
            return r.x >= margin && r.y >= margin && r.x + r.width <= w - margin && r.y + r.height <= h - margin;
        };
        start(code, w, h);
        ASSERT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), code);

        // The grid as high (or as wide) as the window lets it be.
        EXPECT_DOUBLE_EQ(Editor::GRID * Editor::viewScale, std::min(w, h));
        const platform::Point gridTop = worldToStage(0, 0), gridEnd = worldToStage(600, 600);
        EXPECT_GE(gridTop.x, -1e-9);
        EXPECT_GE(gridTop.y, -1e-9);
        EXPECT_LE(gridEnd.x, w + 1e-9);
        EXPECT_LE(gridEnd.y, h + 1e-9);

        // The open palette, its backdrop's edge included.
        moveTo(stagePoint(Editor::palette->x + 5, FP::height - 2));
        update(30);
        ASSERT_TRUE(Editor::paletteOpen);
        const Rectangle palette = onStage(Editor::palette->x - Editor::PALETTE_EDGE,
                                          Editor::palette->y - Editor::PALETTE_EDGE,
                                          7 * 60 + 2 * Editor::PALETTE_EDGE, 3 * 60 + 2 * Editor::PALETTE_EDGE);
        EXPECT_TRUE(inside(palette)) << describe(palette);

        // A corner brush near the Share button is not drawn while the
        // pointer is on the button, and its hint reads on its plate.
        pick(SPLITTER);
        ASSERT_EQ(Editor::buttons.size(), 5u);
        const Button& share = *Editor::buttons[4];
        moveTo(stagePoint(share.x + share.width / 2, share.y + share.height - 2));
        ASSERT_TRUE(share.over);
        EXPECT_EQ(brushAlpha(), 0);
        ASSERT_TRUE(share.hintGraphic->visible);
        const Rectangle hint = hintBox(share);
        EXPECT_TRUE(inside(hint)) << describe(hint);
        const uint32_t behind = commonColour(hint);
        EXPECT_GE(contrast(static_cast<uint32_t>(share.hint->get_color()), behind), 4.5)
            << std::hex << share.hint->get_color() << " on " << behind;

        // The notice: in the window, clear of the cells that can hold
        // atoms, of the buttons and of the hint.
        Editor::getShareLink();
        update();
        const auto& notice = *Editor::copyMessage;
        const Rectangle box =
            onStage(notice.x, notice.y, notice.get_textWidth(), notice.get_textHeight());
        EXPECT_TRUE(inside(box)) << describe(box);
        const platform::Point cells = worldToStage(60, 60);
        const Rectangle inner(cells.x, cells.y, 480 * Editor::viewScale, 480 * Editor::viewScale);
        EXPECT_FALSE(overlap(box, inner)) << describe(box) << " over the cells at " << describe(inner);
        EXPECT_FALSE(overlap(box, hint)) << describe(box) << " over the hint at " << describe(hint);
        for (const auto& button : Editor::buttons) {
            const Rectangle b = onStage(button->x, button->y, button->width, button->height);
            EXPECT_FALSE(overlap(box, b)) << describe(box) << " over a button at " << describe(b);
        }
    }
}

} // namespace
