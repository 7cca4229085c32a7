/*
 * Tests the list that shows the active save slot and leads to changing, deleting, unlocking or
 * relocking it. Its rows are chosen from the slot's data when the list is built, so the tests set
 * up the globals first and construct or open the list afterwards. Opening another list pushes the
 * current one on the menu's stack, and settle() must run before the new current list is looked up.
 * Coming back can put a newly built list in place, so a pointer taken earlier may no longer be the
 * list on screen.
 */
#include "menus/menu_lists_fixture.h"

#include "platform/SharedObject.h"

#include "menus/DeleteMenu.h"
#include "menus/ProgressMenu.h"
#include "menus/SaveFilesMenu.h"
#include "menus/UnlockMenu.h"

using namespace listtest;

namespace {

class Progress : public MenuListTest {};

TEST_F(Progress, TheRowsFollowTheActiveSlot) {
    ready();
    struct Case {
        const char* name;
        std::vector<int> completed;
        bool unlockall;
        std::vector<std::string> rows;
    };
    // The summary's two numbers do not simply follow each other: levels 1 and 2 solved read as 2
    // and 3, while unlockall with nothing solved reads as 0 and 6. Either kind of progress brings
    // in the delete row, and unlockall turns the unlock row into relock.
    const Case cases[] = {
        {"empty slot: nothing to delete",
         {},
         false,
         {s("PROGRESS_SLOTINFO", s("SLOTS_SLOT1_EMPTY")), s("PROGRESS_CHANGESLOT"), s("PROGRESS_UNLOCK"),
          s("MENU_BACK")}},
        {"unlock-all with nothing solved is not empty",
         {},
         true,
         {s("PROGRESS_SLOTINFO", s("SLOTS_SLOT1_INFO", "0", "6")), s("PROGRESS_CHANGESLOT"), s("PROGRESS_DELETE"),
          s("PROGRESS_RELOCK"), s("MENU_BACK")}},
        {"progress made",
         {1, 2},
         false,
         {s("PROGRESS_SLOTINFO", s("SLOTS_SLOT1_INFO", "2", "3")), s("PROGRESS_CHANGESLOT"), s("PROGRESS_DELETE"),
          s("PROGRESS_UNLOCK"), s("MENU_BACK")}},
    };
    for (const Case& c : cases) {
        // The slot is overwritten through the pointer, so G::saveData still refers to the same
        // object and each case starts from a blank slot.
        SCOPED_TRACE(c.name);
        *G::saveData = SaveData();
        for (int level : c.completed) complete(*G::saveData, level);
        G::saveData->unlockall = c.unlockall;
        ProgressMenu progress;
        EXPECT_EQ(texts(progress), c.rows);
        // The summary is in items but has no place in buttons, so index 0 of buttons is the
        // change-slot row.
        EXPECT_EQ(progress.buttons.size(), c.rows.size() - 1) << "the summary cannot be chosen";
        EXPECT_EQ(progress.selected, 0) << "starts on the change-slot row";
    }

    // Must be set before the list is built, since the rows are fixed then. The slot still holds
    // levels 1 and 2 from the last case, which is why the delete row is expected.
    G::isMobile = true;
    ProgressMenu touch;
    EXPECT_EQ(selectable(touch), std::vector<std::string>({s("PROGRESS_CHANGESLOT"), s("PROGRESS_DELETE"),
                                                           s("PROGRESS_UNLOCK")}))
        << "no back row on touch devices";
}

TEST_F(Progress, EachRowOpensItsListForTheActiveSlot) {
    ready();
    complete(slot(1), 1);
    // The active slot is kept in two places, the stored index and the G::saveData pointer. Both
    // are moved together, or the rows and the lists opened from them could refer to different
    // slots.
    G::so->data["activeSaveFile"] = 1;
    G::saveData = G::saveFiles[1];
    auto progress = open(std::make_shared<ProgressMenu>());
    const auto stacked = menu().stack.size();

    progress->changeSlot();
    settle();
    ASSERT_NE(current<SaveFilesMenu>(), nullptr);
    EXPECT_EQ(menu().stack.size(), stacked + 1);
    EXPECT_EQ(menu().stack.back(), progress);
    menu().back();
    settle();

    // Looked up again after going back, because the list now showing need not be the one that
    // opened the chooser.
    progress = current<ProgressMenu>();
    ASSERT_NE(progress, nullptr);
    progress->deleteProgress();
    settle();
    ASSERT_NE(current<DeleteMenu>(), nullptr);
    EXPECT_EQ(current<DeleteMenu>()->saveFileID, 1);
    menu().back();
    settle();

    progress = current<ProgressMenu>();
    ASSERT_NE(progress, nullptr);
    progress->unlockLevels();
    settle();
    ASSERT_NE(current<UnlockMenu>(), nullptr);
    EXPECT_EQ(current<UnlockMenu>()->saveFileID, 1);
}

TEST_F(Progress, ComingBackFromTheChooserOrANoShowsAListBuiltForTheSlotActiveThen) {
    ready();
    complete(*G::saveData, 1);
    // Slot indices start at 0 but their labels at 1, so this slot is described by the SLOTS_SLOT2
    // texts.
    slot(1).unlockall = true;
    auto first = open(std::make_shared<ProgressMenu>());
    EXPECT_EQ(text(first->items[0]), s("PROGRESS_SLOTINFO", s("SLOTS_SLOT1_INFO", "1", "2")));

    first->changeSlot();
    settle();
    tap(DOWN); // slot 2
    tap(SELECT);
    settle();
    auto second = current<ProgressMenu>();
    ASSERT_NE(second, nullptr);
    // first still owns the old list, so its address cannot have been reused and a different
    // pointer proves a new object.
    EXPECT_NE(second, first) << "built anew";
    EXPECT_EQ(text(second->items[0]), s("PROGRESS_SLOTINFO", s("SLOTS_SLOT2_INFO", "0", "6")));
    EXPECT_EQ(selectable(*second), std::vector<std::string>({s("PROGRESS_CHANGESLOT"), s("PROGRESS_DELETE"),
                                                             s("PROGRESS_RELOCK"), s("MENU_BACK")}));

    // Choosing a new, empty slot, then a cancelled delete of nothing.
    second->changeSlot();
    settle();
    tap(DOWN);
    tap(DOWN);
    tap(SELECT); // slot 3, never used
    settle();
    auto third = current<ProgressMenu>();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(selectable(*third), std::vector<std::string>({s("PROGRESS_CHANGESLOT"), s("PROGRESS_UNLOCK"),
                                                            s("MENU_BACK")}));
    // The question declined here is the one about unlocking. It opens with No selected, so SELECT
    // alone answers it.
    third->unlockLevels();
    settle();
    tap(SELECT); // No
    settle();
    ASSERT_NE(current<ProgressMenu>(), nullptr);
    EXPECT_NE(current<ProgressMenu>(), third);
    // Each return replaced the progress list instead of stacking another, so the depth is the same
    // after two slot changes and a No.
    EXPECT_EQ(menu().stack.size(), 2u) << "main list and settings beneath";
}

TEST_F(Progress, RelockTakesEffectAtOnceAndReturnsToTheMainListWithTheNotice) {
    ready();
    G::saveData->unlockall = true;
    // Writes the unlocked state to the store first, so that the false read back below can only
    // come from the relock.
    G::commitSave();
    auto mainList = menu().options;
    auto progress = open(std::make_shared<ProgressMenu>());
    ASSERT_EQ(text(progress->buttons[2]), s("PROGRESS_RELOCK"));
    // Moved off 0 on purpose, so that the check for 0 below shows a real reset.
    menu().stack.back()->selected = 4; // the settings list, on its progress row
    tap(DOWN);
    tap(DOWN);
    tap(SELECT);
    // These checks come before settle(): the save and the notice must not wait for the lists to
    // finish closing.
    EXPECT_FALSE(G::saveData->unlockall);
    EXPECT_FALSE(readStore()["saveFiles"][0]["unlockall"]) << "on disk at once";
    EXPECT_EQ(menu().hackMessage, s("NOTIFY_RELOCKED"));
    for (const auto& list : menu().stack) EXPECT_EQ(list->selected, 0);
    settle();
    EXPECT_EQ(menu().options, mainList) << "two lists closed in one step";
    EXPECT_TRUE(menu().stack.empty());
    EXPECT_EQ(mainList->selected, 0);
}

} // namespace
