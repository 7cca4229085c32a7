// The developer's pack arranger, driven through the stage with the mouse and
// keys as a designer drives it. Each operation is checked by the level-pack
// text it puts on the clipboard.

#include "levelselect/levelselect_fixture.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/graphics/Text.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/MetaLevelPack.h"
#include "widgets/Button.h"
#include "platform/MouseEvent.h"

using namespace maptest;
using net::reruveruz::utils::Input;

namespace {

constexpr int SHIFT = 16;
constexpr int CTRL = 17;

class Arranger : public MapTest {
protected:
    void TearDown() override {
        Menu::activeLevelPackID = 0;
        Menu::arrangerWorld = nullptr;
        MetaLevelPack::activeLevelPack = 0;
        LevelPack::copyText.clear();
        MapTest::TearDown();
    }

    // The arranger on the small campaign, its strip showing `shownPack`.
    Menu& openArranger(int shownPack = 0, const std::string& pack = smallCampaign()) {
        writeStore({{"windowed", true}});
        startCampaign(pack, 1920, 1080);
        G::devMode = true;
        Menu::editing = true;
        Menu::activeLevelPackID = shownPack;
        FP::set_world(std::make_shared<Menu>());
        update();
        pointAt(1000, 300);
        return map();
    }

    void pointAt(double x, double y) {
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, x, y, Input::mouseDown);
        update();
    }
    void click(platform::Point p) {
        pointAt(p.x, p.y);
        stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, p.x, p.y, true);
        update();
        stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, p.x, p.y, false);
        update();
    }
    void clickWith(int key, platform::Point p) {
        press(key);
        click(p);
        release(key);
        update();
    }
    void type(const std::string& text) {
        for (char c : text) {
            const int code = c >= 'a' && c <= 'z' ? c - 32 : c;
            stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, code, c);
            update();
            release(code);
        }
        update();
    }

    // A screen point inside a layout cell, at fx, fy of the cell's size from
    // its top-left corner (the room camera stands still on this big screen).
    platform::Point cell(int cx, int cy, double fx = 0.2, double fy = 0.2) {
        // Over the strip the room scrolls to its bottom: the pointer comes
        // back over the room first.
        if (Input::get_mouseY() >= FP::height - room().footerSize) pointAt(1000, 300);
        LevelPack& r = room();
        const double B = r.buttonSize;
        return {r.startX + (cx + fx) * B - r.camera->x, r.startY + (cy + fy) * B - r.camera->y};
    }
    // The middle of the border between cell (cx, cy) and its right or lower neighbour.
    platform::Point border(int cx, int cy, bool right) {
        return right ? cell(cx + 1, cy, 0.02, 0.5) : cell(cx, cy + 1, 0.5, 0.02);
    }
    // A screen point on the strip's slot a.
    platform::Point slot(int a) {
        LevelPack& r = room();
        const double size = std::floor(r.buttonSize + 0.5);
        const double y = FP::height - r.footerSize + 30;
        // The strip scrolls with the pointer: find where slot a sits under it.
        for (double x = 110; x < FP::width; x += 1) {
            const double margin = LevelPack::footerBorder + 100;
            const double t = std::clamp((x - margin) / (FP::width - LevelPack::footerBorder - margin), 0.0, 1.0);
            const double camX = std::floor(FP::lerp(-margin, r.levelListMaxX, t) + 0.5);
            if (x + camX >= a * size + size * 0.3) return {x, std::floor(-r.levelListWorld->camera->y + size * 0.5)};
        }
        return {0, y};
    }

    // Everything after the level lines: the layout and the packs.
    static std::string layoutPart(const std::string& text) {
        const size_t end = text.find("\n\n", text.find("\n\n") + 2);
        return text.substr(end + 2);
    }
    std::string clipboard() const { return LevelPack::copyText; }

    // The room and the layout agree: every level button stands on a cell
    // holding its level, every level cell has its button, no level twice.
    void expectWholeLayout() {
        LevelPack& r = room();
        std::set<int> seen;
        for (int x = 0; x < r.levelGrid.width(); ++x)
            for (int y = 0; y < r.levelGrid.height(); ++y) {
                const int level = r.levelGrid.get(x, y);
                if (level == 0) continue;
                EXPECT_TRUE(seen.insert(level).second) << "level " << level << " twice in the layout";
                const auto b = r.buttonAt(x, y);
                ASSERT_TRUE(b) << "no button for level " << level;
                EXPECT_EQ(b->get_world(), &r) << "level " << level << " is on the layout but not in the room";
                EXPECT_EQ(b->ix, x);
                EXPECT_EQ(b->iy, y);
            }
        for (const auto& b : r.buttons)
            if (b && b->get_world() == &r) {
                EXPECT_EQ(r.levelAt(b->ix, b->iy), b->id) << "button of level " << b->id;
            }
        EXPECT_TRUE(*LevelData::levelPacks[1]->layout == r.levelGrid) << "the pack record holds the room's layout";
        EXPECT_EQ(clipboard(), LevelData::writeLevelPack());
    }

    static std::string packs(const std::string& a = "A", const std::string& aLevels = "1,2,3",
                             const std::string& b = "B", const std::string& bLevels = "4,5") {
        return a + "\nFCCD56\tFFF5DD\n" + aLevels + "\n\n" + b + "\n7EA7D8\tEAF3FF\n" + bLevels +
               "\n\nBonus\nF2A7C3\tFFEFF5\n6\n\n";
    }
};

TEST_F(Arranger, ClickingPlacedLevelsSwapsThemAndTheClipboardFollows) {
    openArranger();
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n1\t2\t3\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n2,1,y;2,1,y\n\n" + packs())
        << "the arranger opens with the text on the clipboard";

    click(cell(0, 0)); // nothing held: level 1 is picked up
    ASSERT_EQ(room().pickedList.size(), 1u);
    EXPECT_EQ(room().picked->id, 1);
    EXPECT_EQ(room().levelAt(0, 0), 0) << "its own cell is cleared";
    click(cell(1, 0)); // 1 goes where 2 was; 2 is held
    EXPECT_EQ(room().picked->id, 2);
    click(cell(0, 0));
    EXPECT_EQ(room().pickedList.size(), 0u);
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n2\t1\t3\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n2,1,y;2,1,y\n\n" + packs());
    expectWholeLayout();
}

TEST_F(Arranger, ADropOnTheRightHalfOfAButtonSwapsWithTheTargetCellAndLeavesNoBrokenLayout) {
    openArranger();
    click(cell(0, 0)); // hold level 1
    // The right half of level 2's button: the nearest corner is cell (2, 0),
    // level 3's. Level 2 stays; 3 is picked up.
    click(cell(1, 0, 0.8, 0.3));
    EXPECT_EQ(room().levelAt(1, 0), 2);
    EXPECT_EQ(room().levelAt(2, 0), 1);
    EXPECT_EQ(room().picked->id, 3);
    expectWholeLayout();
    // With nothing held, a click on a button's lower right picks up that
    // button and clears its cell only.
    click(cell(3, 0, 0.1, 0.1)); // put 3 down on the empty cell (3, 0)
    click(cell(2, 1, 0.8, 0.8)); // level 4's lower right
    EXPECT_EQ(room().picked->id, 4);
    EXPECT_EQ(room().levelAt(3, 2), 0);
    EXPECT_EQ(room().levelAt(3, 1), 5) << "the neighbour's cell is untouched";
    expectWholeLayout();
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n0\t2\t1\t3\t\n0\t0\t0\t5\t\n0\t6\t0\t0\t\n\n" + packs())
        << "the door went with level 4's cell";
}

TEST_F(Arranger, HeldLevelsGoBackToTheStripOfTheirPackAndComeBackFromIt) {
    openArranger(2); // the strip shows pack A
    click(cell(1, 0));
    click(cell(2, 0, 0.1, 0.1)); // 2 onto 3's cell: 3 is held
    click({1500, 400});          // empty background: 3 drops into the strip
    EXPECT_EQ(room().pickedList.size(), 0u);
    ASSERT_EQ(room().buttons[3]->get_world(), room().levelListWorld.get());
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n1\t0\t2\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n2,1,y;2,1,y\n\n" + packs());
    click(slot(0)); // 3 from the strip
    EXPECT_EQ(room().picked->id, 3);
    click(cell(1, 0));
    EXPECT_EQ(room().levelAt(1, 0), 3);
    expectWholeLayout();
}

TEST_F(Arranger, DoorsAreToggledBetweenGroupsOnlyAndTheBonusHandleSetsTheBonusRows) {
    openArranger();
    click(border(2, 0, false)); // the door from 3 (A) down to 4 (B)
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n1\t2\t3\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n\n" + packs());
    EXPECT_FALSE(LevelData::levelPacks[1]->hasDoors);
    click(border(2, 1, true)); // 4 | 5: one group, no door; the click picks 5 up
    EXPECT_EQ(LevelData::levelPacks[1]->doors.size(), 0u);
    EXPECT_EQ(room().picked->id, 5);
    click(cell(3, 1));           // 5 back in its place
    click(border(2, 0, false)); // and the door back
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n1\t2\t3\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n2,1,y;2,1,y\n\n" + packs());
    EXPECT_EQ(LevelData::levelPacks[1]->doors.size(), 2u) << "one door under both keys";
    EXPECT_TRUE(LevelData::levelPacks[1]->hasDoors);

    // The handle left of the grid, at the border under row 1: two bonus rows.
    LevelPack& r = room();
    click({r.startX * 0.5 - r.camera->x, r.startY + 1 * r.buttonSize - r.camera->y});
    EXPECT_EQ(LevelData::levelPacks[1]->bonusLevelsHeight, 2);
    EXPECT_EQ(layoutPart(clipboard()).substr(0, 8), "4\t3\t1\t2\n");
}

TEST_F(Arranger, MarkedLevelsMoveWithTheArrowsAndTheGridGrowsOnTheLeftWithItsDoors) {
    openArranger();
    clickWith(CTRL, cell(3, 1));
    ASSERT_EQ(room().marked.size(), 1u);
    tap(leveltest::RIGHT); // 5 moves right
    update();
    EXPECT_EQ(room().levelAt(4, 1), 5);
    EXPECT_EQ(layoutPart(clipboard()), "5\t3\t1\t1\n1\t2\t3\t0\t0\t\n0\t0\t4\t0\t5\t\n0\t6\t0\t0\t0\t\n2,1,y;2,1,y\n\n" + packs());

    clickWith(CTRL, cell(0, 0)); // a fresh Ctrl+click adds to the marks
    ASSERT_EQ(room().marked.size(), 2u);
    tap(leveltest::LEFT); // 1 is in column 0: everything shifts right first
    update();
    EXPECT_EQ(room().levelAt(0, 0), 1);
    EXPECT_EQ(room().levelAt(4, 1), 5) << "5 shifted right, then moved left";
    EXPECT_EQ(layoutPart(clipboard()), "5\t3\t1\t1\n1\t0\t2\t3\t0\t\n0\t0\t0\t4\t5\t\n0\t0\t6\t0\t0\t\n3,1,y;3,1,y\n\n" +
                                           packs())
        << "the door moved with the levels";
    expectWholeLayout();
}

TEST_F(Arranger, ShiftADeletesEverythingMarkedFromTheLayout) {
    openArranger(2);
    press(SHIFT);
    tap(65);
    release(SHIFT);
    update();
    EXPECT_EQ(room().marked.size(), 6u);
    EXPECT_EQ(room().levelAt(0, 0), 1) << "the A of Shift+A moved nothing";
    tap(46); // Delete
    update();
    EXPECT_EQ(layoutPart(clipboard()), "0\t0\t1\t1\n\n" + packs());
    EXPECT_EQ(room().levelListWorld->typeCount("button"), 4) << "A's three levels and [Rename]";
}

TEST_F(Arranger, RenamingTakesEveryKeyUntilEnterAndStoresTheName) {
    openArranger(2);
    clickWith(CTRL, cell(0, 0)); // a marked level that the typing must not move or delete
    ASSERT_EQ(room().marked.size(), 1u);
    const std::string before = clipboard();
    click({room().renameButton->x + 5, room().renameButton->y + 5});
    ASSERT_EQ(room().renaming, -1);
    EXPECT_FALSE(room().renameButton->visible);
    press(SHIFT);
    type("A");
    release(SHIFT);
    type("da");
    tap(8); // Backspace: the last letter of the name, not the marked level
    update();
    EXPECT_EQ(room().levelName->get_text(), "Ad");
    EXPECT_EQ(clipboard(), before) << "nothing moved, nothing was deleted";
    EXPECT_EQ(room().levelAt(0, 0), 1);
    tap(13);
    update();
    EXPECT_EQ(room().renaming, 0);
    EXPECT_EQ(layoutPart(clipboard()), "4\t3\t1\t1\n1\t2\t3\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n2,1,y;2,1,y\n\n" + packs("Ad"));
    EXPECT_EQ(map().levelPackButtons[2]->text->get_text(), "Ad");

    // A level's name: held, renamed, and held again afterwards.
    click(cell(1, 0));
    click({room().renameButton->x + 5, room().renameButton->y + 5});
    ASSERT_EQ(room().renaming, 2);
    type("twin");
    tap(13);
    update();
    EXPECT_EQ(LevelData::levels[2]->name, "twin");
    EXPECT_EQ(room().picked->id, 2);
    EXPECT_NE(clipboard().find("\ntwin\t"), std::string::npos);

    // Escape cancels; a blank pack name is refused (it would break the text).
    click({1500, 400});
    click({room().renameButton->x + 5, room().renameButton->y + 5});
    type("   ");
    tap(13);
    update();
    EXPECT_EQ(LevelData::levelPacks[2]->name, "Ad");
    click({room().renameButton->x + 5, room().renameButton->y + 5});
    type("gone");
    tap(27);
    update();
    EXPECT_EQ(room().renaming, 0);
    EXPECT_TRUE(Menu::editing) << "the first Escape only cancels the renaming";
    EXPECT_EQ(LevelData::levelPacks[2]->name, "Ad");
}

TEST_F(Arranger, HeldLevelsMoveIntoAnotherPackAndNewPacksAreMade) {
    openArranger(2);
    click(cell(1, 0)); // hold level 2 of A
    Menu& m = map();
    click({m.levelPackButtons[3]->x + 50, m.levelPackButtons[3]->y + 50 - m.camera->y}); // pack B
    EXPECT_EQ(Menu::activeLevelPackID, 3);
    EXPECT_EQ(LevelData::levels[2]->group, 3);
    EXPECT_EQ(layoutPart(clipboard()),
              "4\t3\t1\t1\n1\t0\t3\t0\t\n0\t0\t4\t5\t\n0\t6\t0\t0\t\n2,1,y;2,1,y\n\n" + packs("A", "1,3", "B", "2,4,5"));
    EXPECT_EQ(room().buttons[2]->get_world(), room().levelListWorld.get()) << "in B's strip now";

    click({map().newLevelPackButton->x + 50, map().newLevelPackButton->y + 50 - map().camera->y});
    ASSERT_EQ(LevelData::levelPacks.size(), 6u);
    EXPECT_EQ(LevelData::levelPacks[5]->name, "Unnamed group");
    EXPECT_NE(clipboard().find("\n\nUnnamed group\n"), std::string::npos);
    EXPECT_EQ(LevelPackButton::label(5), "Unnam");
}

TEST_F(Arranger, SpaceTestPlaysTheHeldLevelAndEscapeThereReturnsToTheArranger) {
    openArranger();
    click(cell(2, 0));
    auto arranger = FP::get_world();
    tap(32);
    update();
    auto* level = dynamic_cast<Level*>(FP::get_world().get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->id, 3);
    Level::quitLevel();
    update();
    EXPECT_EQ(FP::get_world(), arranger);
    EXPECT_EQ(room().picked->id, 3) << "still held";
}

TEST_F(Arranger, TabAndEscapeSwitchTheArrangerAndTheDeveloperParameterEnablesThem) {
    writeStore({{"windowed", true}});
    writeAsset("levels/all.lvls", smallCampaign());
    main = &startGame({"developer=1"}, 1920, 1080);
    advance(20);
    EXPECT_TRUE(G::devMode);
    openMap();
    tap(9);
    update();
    EXPECT_TRUE(Menu::editing);
    EXPECT_NE(map().levelPack->levelListWorld, nullptr);
    tap(27);
    update();
    EXPECT_FALSE(Menu::editing);
    EXPECT_EQ(map().levelPack->levelListWorld, nullptr);
}

// The text the arranger writes reads back, through the level tool, into a
// registry with the same layout, doors, names and packs.
TEST_F(Arranger, TheArrangedTextRoundTripsThroughTheLevelTool) {
    openArranger(2);
    click(cell(0, 0));
    click(cell(1, 0)); // swap 1 and 2
    click(cell(0, 0));
    click({room().renameButton->x + 5, room().renameButton->y + 5});
    type("First");
    tap(13);
    update();
    const std::string text = clipboard();

    const auto tool = testsupport::testProgramFolder() / "quorvane-level";
    ASSERT_TRUE(std::filesystem::exists(tool)) << "quorvane-level is built beside the tests";
    const auto file = dir / "arranged.lvls";
    std::ofstream(file) << text;
    FILE* pipe = popen(("'" + tool.string() + "' pack '" + file.string() + "'").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ASSERT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    const auto registry = nlohmann::json::parse(output);

    const CellGrid& layout = *LevelData::levelPacks[1]->layout;
    ASSERT_EQ(registry["layout"].size(), 3u);
    ASSERT_EQ(registry["layout"][0].size(), 4u) << "the written layout ends with its last level";
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(registry["layout"][y][x], layout.get(x, y)) << x << "," << y;
    EXPECT_EQ(registry["layout"][0][0], 2);
    ASSERT_EQ(registry["doors"].size(), 1u);
    EXPECT_EQ(registry["doors"][0], nlohmann::json::parse("[[2,1],[2,0]]")) << "B's cell first, as read";
    EXPECT_EQ(registry["packs"][2]["name"], "First");
    EXPECT_EQ(registry["packs"][3]["levels"], nlohmann::json::parse("[4,5]"));
    for (size_t n = 1; n < LevelData::levels.size(); ++n) {
        EXPECT_EQ(registry["levels"][n - 1]["name"], LevelData::levels[n]->name);
        EXPECT_EQ(registry["levels"][n - 1]["group"], LevelData::levels[n]->group);
    }
    // And the game's own reader gives back the very same text.
    ASSERT_TRUE(LevelData::readLevelPack(text));
    EXPECT_EQ(LevelData::writeLevelPack(), text);
}

TEST(PackButton, LabelsAndCompletionOfPacks) {
    LevelData::levelPacks.clear();
    for (const char* name : {"", "Layout", "Unnamed group", "", "Hydrogen"}) {
        auto pack = std::make_shared<LevelDataLevelPack>();
        pack->name = name;
        LevelData::levelPacks.push_back(pack);
    }
    EXPECT_EQ(LevelPackButton::label(2), "Unnam");
    EXPECT_EQ(LevelPackButton::label(3), "Unnam") << "no name: \"Unnamed\" cut to five";
    EXPECT_EQ(LevelPackButton::label(4), "Hydro");
    EXPECT_EQ(LevelPackButton::levelsInSet(3), 0);
    EXPECT_EQ(LevelPackButton::levelsInSet(9), 0);
    LevelData::levelPacks.clear();
}

} // namespace
