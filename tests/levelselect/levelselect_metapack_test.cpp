// The pack of packs, and the developer's ways of loading level texts: the
// paste into the arranger and the reload from the working folder.

#include "levelselect/levelselect_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/graphics/Text.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/MetaLevelPack.h"

using namespace maptest;

namespace {

// The active pack and the strip's pack are static, so a test that chooses one would leave it
// chosen for the next. The teardown puts both back to 0, which stands for no pack.
class PackOfPacks : public MapTest {
protected:
    void TearDown() override {
        MetaLevelPack::activeLevelPack = 0;
        Menu::activeLevelPackID = 0;
        MapTest::TearDown();
    }

    // The small campaign with an overview of its three packs in a row.
    MetaLevelPack& openOverview() {
        startCampaign(smallCampaign());
        CellGrid overview(3, 1);
        // Cell values are indexes into levelPacks, so the row reads 2, 3, 4 from left to right.
        // The layout belongs to pack 0, the overview itself.
        for (int p = 2; p <= 4; ++p) overview.set(p - 2, 0, p);
        LevelData::levelPacks[0]->layout = overview;
        auto meta = std::make_shared<MetaLevelPack>();
        FP::set_world(meta);
        update();
        // The local pointer ends here, so the reference holds only as long as the engine keeps the
        // overview as its world.
        return *meta;
    }
};

TEST_F(PackOfPacks, TheOverviewShowsPackButtonsAndAPackCountsAsDoneAtHalfItsLevels) {
    MetaLevelPack& meta = openOverview();
    // Buttons are indexed by pack number: packs 2 to 4 need five slots, though the layout has just
    // three cells.
    ASSERT_EQ(meta.buttons.size(), 5u);
    auto* a = dynamic_cast<LevelPackButton*>(meta.buttons[2].get());
    ASSERT_NE(a, nullptr) << "pack buttons, not level buttons";
    EXPECT_EQ(a->text->get_text(), "A");
    ASSERT_EQ(meta.levelPacks.size(), 5u);
    EXPECT_EQ(meta.levelPacks[1]->id, 1);

    // Completion is worked out at each call, so the same overview follows every solve without
    // being rebuilt. The levels needed are half the pack's count, rounded up: 2 of 3, 1 of 2, 0 of
    // 0.
    EXPECT_FALSE(meta.isLevelCompleted(2)) << "none of A's 3 levels";
    complete(1);
    EXPECT_FALSE(meta.isLevelCompleted(2));
    complete(2);
    EXPECT_TRUE(meta.isLevelCompleted(2)) << "2 of 3: half, taken upwards";
    complete(4);
    EXPECT_TRUE(meta.isLevelCompleted(3)) << "1 of 2";
    LevelData::levelPacks[4]->levels.clear();
    EXPECT_TRUE(meta.isLevelCompleted(4)) << "an empty pack: 0 of 0";
}

TEST_F(PackOfPacks, ChoosingAPackShowsItExitStepsBackAndAnEmptyPackOpensTheArranger) {
    MetaLevelPack& meta = openOverview();
    meta.setActive(3);
    EXPECT_EQ(MetaLevelPack::activeLevelPack, 3);
    update();
    EXPECT_EQ(meta.levelName->get_text(), "") << "the overview's name line is quiet under a pack";
    tap(leveltest::EXIT);
    update();
    EXPECT_EQ(MetaLevelPack::activeLevelPack, 0);
    EXPECT_EQ(FP::get_world().get(), &meta);

    // The pack is emptied after the overview was built, so the choice has to look at the pack's
    // levels at the moment it is made.
    LevelData::levelPacks[4]->levels.clear();
    meta.setActive(4);
    update();
    EXPECT_TRUE(Menu::editing);
    EXPECT_NE(dynamic_cast<Menu*>(FP::get_world().get()), nullptr);
    // Leaving the arranger with the overview pointing at an empty pack
    // points it at no pack.
    Menu::toggleArranger();
    update();
    EXPECT_FALSE(Menu::editing);
    EXPECT_EQ(MetaLevelPack::activeLevelPack, 0);
}

class DeveloperLoading : public MapTest {
protected:
    void TearDown() override {
        Menu::activeLevelPackID = 0;
        // The working folder belongs to the whole process and would carry over into later tests.
        // An empty path means the test never moved away from it.
        if (!workingFolder.empty()) std::filesystem::current_path(workingFolder);
        MapTest::TearDown();
    }
    std::filesystem::path workingFolder;
};

TEST_F(DeveloperLoading, ALevelListPastedIntoTheArrangerJoinsTheLevelsWithoutAPack) {
    startCampaign(smallCampaign());
    Menu::editing = true;
    // Starting from pack 2 gives the later check for 0 its meaning: the paste itself must have
    // switched the strip.
    Menu::activeLevelPackID = 2;
    openMap();
    // Pasted levels are appended, so the old size is also the index of the first new one.
    const size_t before = LevelData::levels.size();
    // Each line of the pasted text is a name, a tab and the level text.
    Main::parseLevelPack("New one\t" + walkLevel(3, 6) + "\nNew two\t" + walkLevel(4, 6) + "\n");
    update();
    ASSERT_EQ(LevelData::levels.size(), before + 2);
    EXPECT_EQ(LevelData::levels[before]->name, "New one");
    EXPECT_EQ(LevelData::levels[before]->group, 0);
    EXPECT_EQ(Menu::activeLevelPackID, 0) << "the strip shows the levels of no pack";
    EXPECT_EQ(room().buttons.at(before)->get_world(), room().levelListWorld.get());
    EXPECT_EQ(LevelData::levelPacks.size(), 5u) << "the packs stay";
}

TEST_F(DeveloperLoading, TheReloadReadsAllLvlsFromTheWorkingFolder) {
    startCampaign(smallCampaign());
    workingFolder = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "work");
    std::filesystem::current_path(dir / "work");

    Main::reloadData(true); // no file there: nothing changes, a later reload may run
    EXPECT_FALSE(Main::loadingData);
    // Slot 0 holds no campaign level, so six levels make a size of 7, and the two-level file below
    // makes 3.
    EXPECT_EQ(LevelData::levels.size(), 7u);

    // The unnamed stream is destroyed at the end of this statement, which writes the file out
    // before the reload reads it.
    std::ofstream("all.lvls") << mapPack({walkLevel(1), walkLevel(2)}, {{1, 2}}, 1, 0, "",
                                         {{"Only", "FCCD56", "FFF5DD", {1, 2}}});
    const auto world = FP::get_world();
    Main::reloadData(true);
    update();
    EXPECT_EQ(LevelData::levels.size(), 3u);
    EXPECT_EQ(FP::get_world(), world) << "the start-up reload keeps the screen";
    Main::reloadData();
    update();
    EXPECT_NE(dynamic_cast<Menu*>(FP::get_world().get()), nullptr) << "F5 opens the map";
    // Setting the flag by hand imitates a reload in progress. The file now holds six levels, so a
    // reload that went ahead would bring the size back to 7.
    Main::loadingData = true;
    std::ofstream("all.lvls") << smallCampaign();
    Main::reloadData();
    EXPECT_EQ(LevelData::levels.size(), 3u) << "a reload under way refuses another";
    Main::loadingData = false;
}

} // namespace
