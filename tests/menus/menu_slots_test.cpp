/*
 * Checks how save slots are summed up, listed and made active. Three pieces of state belong
 * together: the slots in G::saveFiles, the active one in G::saveData, and its index in the store
 * under activeSaveFile. The tests set them to agree, or deliberately to disagree, and then build
 * SaveFilesMenu or ProgressMenu to see what is shown. Slot indices start at 0 while the text keys
 * start at 1, so slot(2) is described by the SLOT3 texts.
 */
#include "menus/menu_lists_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include "menus/ProgressMenu.h"
#include "menus/SaveFilesMenu.h"

using namespace listtest;

namespace {

class SaveSlots : public MenuListTest {};

TEST_F(SaveSlots, SummariesCountSolvedAndOpenLevelsOfTheLayout) {
    ready();
    struct Case {
        const char* name;
        std::vector<int> completed;
        bool unlockall;
        int levelsCompleted;
        int levelsVisible;
        bool isEmpty;
    };
    // In the third case level 6 is solved while its row is hidden, so it adds nothing to the
    // solved count. It still opens level 4, which makes three visible levels: 1, 2 and 4.
    // Unlock-all makes a slot count as used although nothing is solved in it.
    const Case cases[] = {
        {"new slot: only the start level is open", {}, false, 0, 1, true},
        {"one solve opens its neighbour", {1}, false, 1, 2, false},
        // (level 4 opens all the same: it neighbours the solved level 6)
        {"a solved bonus level counts only once the bonus row shows", {1, 6}, false, 1, 3, false},
        {"unlock-all opens every level, bonus row included", {}, true, 0, 6, false},
        {"the campaign done: the bonus row shows and opens", {1, 2, 3, 4, 5}, false, 5, 6, false},
    };
    auto active = G::saveData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData& other = slot(2);
        // Reset for each case, so that levels solved in an earlier case do not add up. The uid is
        // set even for the empty case: an identity alone does not make a slot used.
        other = SaveData();
        other.uid = "player-3";
        for (int level : c.completed) complete(other, level);
        other.unlockall = c.unlockall;

        const SaveFileInfo info = SaveFilesMenu::getSaveFileInfo(2);
        EXPECT_EQ(info.levelsCompleted, c.levelsCompleted);
        EXPECT_EQ(info.levelsVisible, c.levelsVisible);
        EXPECT_EQ(info.isEmpty, c.isEmpty);
        const std::string done = std::to_string(c.levelsCompleted), open = std::to_string(c.levelsVisible);
        EXPECT_EQ(info.text, c.isEmpty ? s("SLOTS_SLOT3_EMPTY") : s("SLOTS_SLOT3_INFO", done, open));
        EXPECT_EQ(info.singleText, c.isEmpty ? s("SLOTS_SINGLE_INFO") : s("SLOTS_SINGLE_INFO", done, open));
        EXPECT_EQ(G::saveData, active) << "the active slot is put back";
    }

    // Slots that were never made, and numbers no row shows.
    G::saveFiles.resize(1);
    // Index 3 is past the end of the shortened list but is still an offered slot, so it reads as
    // empty. Indices outside 0 to 3 give no text at all.
    const SaveFileInfo missing = SaveFilesMenu::getSaveFileInfo(3);
    EXPECT_TRUE(missing.isEmpty);
    EXPECT_EQ(missing.text, s("SLOTS_SLOT4_EMPTY"));
    EXPECT_EQ(SaveFilesMenu::getSaveFileInfo(7).text, "");
    EXPECT_EQ(SaveFilesMenu::getSaveFileInfo(-1).text, "");
    EXPECT_EQ(G::saveData, active);
}

TEST_F(SaveSlots, TheChooserShowsFourSlotsFromTheActiveOneAndChoosingMakesASlotActive) {
    ready();
    // Slot 0 is still the active one here, so this solve goes to it; only afterwards do the stored
    // index and the pointer move to slot 1 together.
    complete(*G::saveData, 1);
    slot(1).unlockall = true;
    G::so->data["activeSaveFile"] = 1;
    G::saveData = G::saveFiles[1];

    auto chooser = open(std::make_shared<SaveFilesMenu>("select"));
    EXPECT_EQ(selectable(*chooser),
              std::vector<std::string>({s("SLOTS_SLOT1_INFO", "1", "2"), s("SLOTS_SLOT2_INFO", "0", "6"),
                                        s("SLOTS_SLOT3_EMPTY"), s("SLOTS_SLOT4_EMPTY"), s("MENU_BACK")}))
        << "no heading row; slots never used are listed empty";
    EXPECT_EQ(chooser->selected, 1);
    EXPECT_DOUBLE_EQ(chooser->highlight, 1) << "the bar starts on the active slot";

    // A slot that never existed becomes active, empty, and reaches the disk.
    tap(DOWN);
    // Two steps down from row 1 reach row 3, the last slot.
    tap(DOWN);
    update(12);
    tap(SELECT);
    EXPECT_EQ(G::so->data["activeSaveFile"], 3);
    // The list must reach index 3 before that slot can become the active save.
    ASSERT_EQ(G::saveFiles.size(), 4u);
    EXPECT_EQ(G::saveData, G::saveFiles[3]);
    EXPECT_TRUE(G::saveData->completed.empty());
    // Read before settle, so the choice is on disk before the list has finished closing.
    EXPECT_EQ(readStore()["activeSaveFile"], 3);
    EXPECT_EQ(readStore()["saveFiles"].size(), 4u);
    settle();
    EXPECT_EQ(menu().stack.size(), 1u) << "back on the list beneath";

    G::isMobile = true;
    SaveFilesMenu touch("select");
    EXPECT_EQ(touch.buttons.size(), 4u) << "no back row";
    // The active slot is 3 by now, yet the touch list starts on its first row, unlike the desktop
    // one.
    EXPECT_EQ(touch.selected, 0);
}

TEST_F(SaveSlots, AStoredSlotIndexThatFitsNoSlotFallsBackToTheFirst) {
    ready();
    // Two whole numbers out of range, then a fraction, a text and a null. A plain conversion to
    // int would turn 1.5 into 1, a valid slot, and would throw on the text, so the type has to be
    // checked as well as the range.
    for (const nlohmann::json& bad : {nlohmann::json(9), nlohmann::json(-2), nlohmann::json(1.5),
                                      nlohmann::json("two"), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        G::so->data["activeSaveFile"] = bad;
        EXPECT_EQ(SaveFilesMenu::activeSlot(), 0);
        SaveFilesMenu chooser("select");
        EXPECT_EQ(chooser.selected, 0);
        ProgressMenu progress;
        EXPECT_EQ(text(progress.items[0]), s("PROGRESS_SLOTINFO", s("SLOTS_SLOT1_EMPTY")));
    }
    // A slot list shorter than the offered slots, and the active slot gone.
    G::so->data["activeSaveFile"] = 2;
    // The stored index 2 is valid, so it is kept and does not fall back to the first slot, though
    // the list has one entry and no save is active. The progress list must cope with the null
    // save: it names slot 3 as empty and offers to unlock.
    G::saveFiles.resize(1);
    G::saveData = nullptr;
    ProgressMenu progress;
    EXPECT_EQ(text(progress.items[0]), s("PROGRESS_SLOTINFO", s("SLOTS_SLOT3_EMPTY")));
    EXPECT_EQ(text(progress.buttons[1]), s("PROGRESS_UNLOCK"));
}

} // namespace
