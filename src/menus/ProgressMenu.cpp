/*
 * Builds rows from the active slot's state once, at construction, so later changes to the save
 * don't alter them. Changing slot, deleting and unlocking each pass a newly made list to the
 * parent menu's fadeOut; relocking instead edits the save directly and steps back through the
 * menu.
 */
#include "menus/ProgressMenu.h"

#include <memory>

#include "data/SaveData.h"
#include "shell/Language.h"
#include "menus/DeleteMenu.h"
#include "menus/MainMenu.h"
#include "menus/SaveFilesMenu.h"
#include "menus/UnlockMenu.h"
#include "shell/G.h"
#include "shell/Navigation.h"

ProgressMenu::ProgressMenu() {
    const SaveFileInfo info = SaveFilesMenu::getSaveFileInfo(SaveFilesMenu::activeSlot());
    // False when no save data is loaded, so the unlock row is then offered.
    const bool unlocked = G::saveData && G::saveData->unlockall;

    addOption(Language::getString("PROGRESS_SLOTINFO", info.text));
    addOption(Language::getString("PROGRESS_CHANGESLOT"), [this] { changeSlot(); });
    if (!info.isEmpty)
        addOption(Language::getString("PROGRESS_DELETE"), [this] { deleteProgress(); });
    if (unlocked)
        addOption(Language::getString("PROGRESS_RELOCK"), [this] { relockLevels(); });
    else
        addOption(Language::getString("PROGRESS_UNLOCK"), [this] { unlockLevels(); });
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.75);
}

void ProgressMenu::changeSlot() {
    // The parent stays null until the list is attached by fadeIn; until then choosing this does
    // nothing.
    if (parent)
        parent->fadeOut(std::make_shared<SaveFilesMenu>("select"));
}

void ProgressMenu::deleteProgress() {
    if (parent)
        parent->fadeOut(std::make_shared<DeleteMenu>(SaveFilesMenu::activeSlot()));
}

void ProgressMenu::unlockLevels() {
    if (parent)
        parent->fadeOut(std::make_shared<UnlockMenu>(SaveFilesMenu::activeSlot()));
}

void ProgressMenu::relockLevels() {
    if (G::saveData)
        G::saveData->unlockall = false;
    // The flag must be cleared before this commit.
    G::commitSave();
    if (parent)
        returnToMainList(*parent, 2, "NOTIFY_RELOCKED");
}

void ProgressMenu::returnToMainList(MainMenu& menu, int levels, const std::string& noticeId) {
    for (int i = 0; i < levels; ++i)
        menu.back();
    // Resets each list in the stack, not only the top one; on mobile the highlight becomes -1
    // instead of row 0.
    for (const auto& list : menu.stack) {
        list->selected = 0;
        list->highlight = G::isMobile ? -1 : 0;
    }
    menu.hackMessage = Language::getString(noticeId);
}
