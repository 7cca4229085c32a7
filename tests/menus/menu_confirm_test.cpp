/*
 * Checks the two lists on the title screen that ask before changing a save slot, DeleteMenu and
 * UnlockMenu, both a ConfirmMenu with No and Yes side by side. The layout test builds them unshown
 * and calls doLayout itself; the tests that act on a slot use confirm(), which puts the list above
 * a progress list, and then choose with keys. No leads back to that progress list, while Yes
 * changes the slot, writes the store and closes the lists down to the main one.
 */
#include "menus/menu_lists_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include <cmath>

#include "levelselect/Menu.h"
#include "menus/DeleteMenu.h"
#include "menus/ProgressMenu.h"
#include "menus/UnlockMenu.h"
#include "platform/Error.h"

using namespace listtest;

namespace {

class Confirmation : public MenuListTest {
protected:
    // The title screen with main list, settings and progress beneath.
    template <class List>
    std::shared_ptr<List> confirm(int slotIndex) {
        // No has to return to a progress list, so one is opened first; a list shown straight over
        // the main list would leave nothing for that check.
        open(std::make_shared<ProgressMenu>());
        auto list = std::make_shared<List>(slotIndex);
        show(list);
        settle();
        return list;
    }
};

TEST_F(Confirmation, ExplanationLinesThenNoAndYesCentredSideBySide) {
    ready();
    complete(*G::saveData, 1);
    auto del = confirm<DeleteMenu>(0);
    EXPECT_EQ(texts(*del), std::vector<std::string>({s("DELETE_TEXT1") + "\n" + s("DELETE_TEXT2"),
                                                     s("SLOTS_SLOT1_INFO", "1", "2"), s("MENU_NO"), s("MENU_YES")}))
        << "the slot-numbered summary: several slots are always offered";
    UnlockMenu unlock(0);
    EXPECT_EQ(texts(unlock), std::vector<std::string>({s("UNLOCK_TEXT1") + "\n" + s("UNLOCK_TEXT2"),
                                                       s("UNLOCK_TEXT3") + "\n" + s("UNLOCK_TEXT4"), s("MENU_NO"),
                                                       s("MENU_YES")}));
    // 37.5 rounds to 38, as std::round goes away from zero at a half.
    EXPECT_DOUBLE_EQ(size(unlock.items[0]), std::round(50 * 0.75));

    // Short words and long ones: three gaps outside, one between.
    for (const auto& [no, yes] : {std::pair{std::string("No"), std::string("Yes")},
                                  std::pair{std::string("Not this time, thank you"),
                                            std::string("Yes, every single one of them")}}) {
        SCOPED_TRACE(no);
        Language::strings->set("MENU_NO", std::vector<std::string>(7, no));
        Language::strings->set("MENU_YES", std::vector<std::string>(7, yes));
        for (const auto& list : {std::shared_ptr<ConfirmMenu>(std::make_shared<DeleteMenu>(0)),
                                 std::shared_ptr<ConfirmMenu>(std::make_shared<UnlockMenu>(0))}) {
            EXPECT_FALSE(list->ready) << "laid out when it shows, once";
            list->doLayout();
            EXPECT_TRUE(list->sideways);
            ASSERT_EQ(list->buttons.size(), 2u);
            EXPECT_EQ(list->buttons[0], list->noRow) << "the selection starts on No";
            // The free width is split into seven parts, three left, one between and three right,
            // each rounded to a whole unit. With 703 free, 703 / 7 is rounded to 100, No starts at
            // 300 and 303 is left on the right. Rounding moves each part by at most 0.5, 3.5 over
            // seven, hence the tolerance of 4 below.
            const double gap = std::floor((G::LAYOUT_SIZE - list->noRow->width() - list->yesRow->width()) / 7 + 0.5);
            EXPECT_DOUBLE_EQ(list->noRow->x(), 3 * gap);
            EXPECT_DOUBLE_EQ(list->yesRow->x(), list->noRow->x() + list->noRow->width() + gap);
            EXPECT_DOUBLE_EQ(list->yesRow->y(), list->noRow->y());
            EXPECT_NEAR(list->yesRow->x() + list->yesRow->width() + 3 * gap, G::LAYOUT_SIZE, 4);
            EXPECT_EQ(list->yesRow->parent(), list->content.get());
            EXPECT_GT(list->noRow->y(), list->items[1]->y() + list->items[1]->height()) << "below the text";
        }
    }
}

TEST_F(Confirmation, LeftAndRightChooseUpAndDownDoNothingAndNoChangesNothing) {
    ready();
    complete(*G::saveData, 1);
    // Taken before the list opens and compared as a whole, so a change to any stored field would
    // show, not just one to the progress.
    const nlohmann::json before = G::saveData->toJson();
    auto del = confirm<DeleteMenu>(0);
    for (int key : {DOWN, UP}) {
        tap(key);
        EXPECT_EQ(del->selected, 0);
    }
    tap(RIGHT);
    EXPECT_EQ(del->selected, 1);
    tap(DOWN);
    EXPECT_EQ(del->selected, 1);
    tap(LEFT);
    EXPECT_EQ(del->selected, 0);
    tap(SELECT); // No
    settle();
    EXPECT_NE(current<ProgressMenu>(), nullptr) << "back on the progress list";
    EXPECT_EQ(G::saveData->toJson(), before);
    EXPECT_FALSE(menu().hackMessage);
}

TEST_F(Confirmation, DeletingErasesTheSlotButItsUserIdAndKeepsItActive) {
    ready();
    SaveData& player = slot(1);
    player.uid = "player-2";
    complete(player, 1);
    // Gives the slot values other than the cleared ones, so that the checks after the deletion
    // cannot pass just because a field was never set.
    player.unlockall = player.hasUsedReset = player.hasUsedUndo = player.hideTapRegions = true;
    player.levelx = 3;
    player.levely = 1;
    player.molecules = std::vector<std::string>{"MOLECULE_WATER"};
    player.hydrogen["abc"] = true;
    // The stored index and the live pointer both name the active slot and have to agree.
    G::so->data["activeSaveFile"] = 1;
    G::saveData = G::saveFiles[1];
    LevelPack::keyboardPosition(1) = platform::Point{2, 0};
    auto mainList = menu().options;

    auto del = confirm<DeleteMenu>(1);
    tap(RIGHT);
    tap(SELECT); // Yes
    // Read before settle(): the deletion is in the store after the single update of the tap, not
    // when the lists have finished closing.
    const nlohmann::json stored = readStore()["saveFiles"][1];
    EXPECT_EQ(stored["uid"], "player-2");
    EXPECT_TRUE(stored["completed"].empty());
    EXPECT_FALSE(stored["unlockall"]) << "unlock-all goes with the progress";
    EXPECT_EQ(player.levelx, -1);
    EXPECT_EQ(player.levely, -1);
    EXPECT_FALSE(player.hasUsedReset || player.hasUsedUndo || player.hideTapRegions);
    EXPECT_FALSE(player.molecules.has_value());
    EXPECT_TRUE(player.hydrogen.empty());
    EXPECT_EQ(G::saveData, G::saveFiles[1]) << "still the active slot";
    EXPECT_EQ(G::so->data["activeSaveFile"], 1);
    EXPECT_TRUE(LevelPack::keyboardPositions.empty()) << "the rooms forget the old cursor cells";

    EXPECT_EQ(menu().hackMessage, s("NOTIFY_DELETED"));
    settle();
    EXPECT_EQ(menu().options, mainList) << "three lists closed in one step";
    EXPECT_TRUE(menu().stack.empty());
    EXPECT_EQ(mainList->selected, 0);
}

TEST_F(Confirmation, UnlockingSetsTheFlagAndTheNextProgressListOffersRelock) {
    ready();
    auto unlock = confirm<UnlockMenu>(0);
    tap(RIGHT);
    tap(SELECT);
    EXPECT_TRUE(G::saveData->unlockall);
    EXPECT_TRUE(readStore()["saveFiles"][0]["unlockall"]);
    EXPECT_EQ(menu().hackMessage, s("NOTIFY_UNLOCKED"));
    settle();
    EXPECT_TRUE(menu().stack.empty());
    // Built after the flag changed, as the rows follow the slot's state at construction.
    ProgressMenu next;
    EXPECT_EQ(selectable(next), std::vector<std::string>({s("PROGRESS_CHANGESLOT"), s("PROGRESS_DELETE"),
                                                          s("PROGRESS_RELOCK"), s("MENU_BACK")}));
}

TEST_F(Confirmation, OnlyTheTitleScreenCanShowOne) {
    ready();
    FP::set_world(std::make_shared<Menu>());
    // The new world takes over with an update, after which the title screen is no longer current
    // and both constructors throw.
    update();
    EXPECT_THROW(DeleteMenu{0}, platform::Error);
    EXPECT_THROW(UnlockMenu{0}, platform::Error);
}

} // namespace
