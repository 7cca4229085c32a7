// The pack arranger end to end in a real window (needs a display): the game
// starts with "developer", a level pack is pasted from the system clipboard,
// Tab opens the arranger, and the mouse and keys swap two levels, put a
// door and rename a pack. What the system clipboard then holds reads into a
// new registry with the same layout. With QUORVANE_SCREENSHOT_DIR set, the
// arranger and the pack overview are saved as pictures.

#include "levelselect/levelselect_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/utils/Input.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/MetaLevelPack.h"
#include "widgets/Button.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/clipboard_lock.h"
#include "platform/MouseEvent.h"

using namespace maptest;
using net::reruveruz::utils::Input;

namespace {

class ArrangerWindow : public MapTest {
protected:
    ClipboardLock clipboard; // the arranger copies its text on every change

    void SetUp() override {
        MapTest::SetUp();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        // The real pictures and fonts beside the test program.
        useShippedAssets();
        writeStore({{"windowed", true}});
        stage = testsupport::openWindow({.width = 1920, .height = 1080});
    }

    void TearDown() override {
        Menu::activeLevelPackID = 0;
        MetaLevelPack::activeLevelPack = 0;
        testsupport::closeWindow(stage);
        MapTest::TearDown();
    }

    void pointAt(double x, double y) {
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, false);
        update();
    }
    void click(double x, double y) {
        pointAt(x, y);
        stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, x, y, true);
        update();
        stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, x, y, false);
        update();
    }
    // A point inside layout cell (cx, cy), fx and fy of a cell from its corner.
    void clickCell(int cx, int cy, double fx = 0.2, double fy = 0.2) {
        pointAt(1000, 300);
        LevelPack& r = room();
        click(r.startX + (cx + fx) * r.buttonSize - r.camera->x, r.startY + (cy + fy) * r.buttonSize - r.camera->y);
    }
    void key(int code, int character = 0, bool ctrl = false) {
        stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, code, character, ctrl);
        update();
        stage->dispatchKey(platform::KeyboardEvent::KEY_UP, code, character, ctrl);
        update();
    }
};

TEST_F(ArrangerWindow, SwapADoorAndARenameReachTheSystemClipboardWhole) {
    main = &startGame({"developer=1"}, 1920, 1080);
    advance(20);
    update(2);
    ASSERT_TRUE(G::devMode);

    // The designer's pack, pasted from the clipboard.
    ASSERT_TRUE(platform::Clipboard::setText(smallCampaign(false, false)));
    key(86, 'v', true);
    update(2);
    ASSERT_NE(dynamic_cast<Menu*>(FP::get_world().get()), nullptr) << "the pasted pack opens the map";
    ASSERT_EQ(LevelData::levels.size(), 7u);

    key(9); // Tab: the arranger
    update(2);
    ASSERT_TRUE(Menu::editing);

    clickCell(0, 0); // swap 1 and 2
    clickCell(1, 0);
    clickCell(0, 0);
    pointAt(1000, 300);
    LevelPack& r = room();
    // The door from 3 (A) down to 4 (B): the border under cell (2, 0).
    click(r.startX + 2.5 * r.buttonSize - r.camera->x, r.startY + 1.02 * r.buttonSize - r.camera->y);
    ASSERT_EQ(LevelData::levelPacks[1]->doors.size(), 2u);

    // Pack A in the sidebar, then its name.
    Menu& m = map();
    click(m.levelPackButtons[2]->x + 50, m.levelPackButtons[2]->y + 50 - m.camera->y);
    ASSERT_EQ(Menu::activeLevelPackID, 2);
    click(room().renameButton->x + 5, room().renameButton->y + 5);
    ASSERT_EQ(room().renaming, -1);
    for (char c : std::string("Alpha")) key(c >= 'a' ? c - 32 : c, c);
    key(13);
    ASSERT_EQ(room().renaming, 0);

    // The arranger with a level held at the pointer, over the grid.
    clickCell(1, 2); // the bonus level, which has no door to lose
    pointAt(room().startX + 5.3 * room().buttonSize - room().camera->x, 300);
    shoot("arranger-1920x1080");
    clickCell(1, 2); // and back
    // Level 1 into A's strip, and back onto the layout from there.
    clickCell(1, 0);
    click(1500, 500);
    ASSERT_EQ(room().buttons[1]->get_world(), room().levelListWorld.get());
    const double stripY = FP::height - room().footerSize + 0.5 * (room().footerSize - room().buttonSize) + 40;
    pointAt(160, stripY);
    shoot("arranger-strip-1920x1080");
    click(160, stripY);
    ASSERT_TRUE(room().picked);
    EXPECT_EQ(room().picked->id, 1);
    clickCell(1, 0);
    ASSERT_EQ(room().levelAt(1, 0), 1);

    const std::string text = platform::Clipboard::getText();
    EXPECT_EQ(text, LevelPack::copyText);
    const CellGrid layout = *LevelData::levelPacks[1]->layout;

    // A new registry from the clipboard text.
    LevelData::levels.clear();
    LevelData::levelPacks.clear();
    LevelData::levelLookup.clear();
    ASSERT_TRUE(LevelData::readLevelPack(text));
    const CellGrid& read = *LevelData::levelPacks[1]->layout;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(read.get(x, y), layout.get(x, y)) << x << "," << y;
    EXPECT_EQ(read.get(0, 0), 2);
    EXPECT_EQ(read.get(1, 0), 1);
    EXPECT_EQ(LevelData::levelPacks[2]->name, "Alpha");
    EXPECT_TRUE(LevelData::levelPacks[1]->hasDoors);
    EXPECT_NE(LevelData::levelPacks[1]->doors.find("2,0:2,1"), nullptr);
    EXPECT_EQ(LevelData::writeLevelPack(), text);
}

TEST_F(ArrangerWindow, ThePackOverview) {
    writeAsset("levels/all.lvls", smallCampaign());
    platform::Assets::setRoot(shelltest::builtAssets().string());
    main = &startGame({"developer=1"}, 1920, 1080);
    advance(20);
    update(2);
    // The overview of the shipped campaign's packs, in rows of four.
    const int packs = static_cast<int>(LevelData::levelPacks.size()) - 2;
    ASSERT_GT(packs, 0);
    CellGrid overview(4, (packs + 3) / 4);
    for (int p = 0; p < packs; ++p) overview.set(p % 4, p / 4, p + 2);
    LevelData::levelPacks[0]->layout = overview;
    // Pack 2's own room: its levels in rows of six.
    const auto& first = LevelData::levelPacks[2]->levels;
    CellGrid rows(6, (static_cast<int>(first.size()) + 5) / 6);
    for (size_t i = 0; i < first.size(); ++i) rows.set(static_cast<int>(i % 6), static_cast<int>(i / 6), first[i]);
    LevelData::levelPacks[2]->layout = rows;
    auto meta = std::make_shared<MetaLevelPack>();
    FP::set_world(meta);
    update(3);
    ASSERT_GT(meta->totalLevels, 0);
    shoot("pack-overview-1920x1080");
    meta->setActive(2);
    update(3);
    shoot("pack-overview-pack2-1920x1080");
}

} // namespace
