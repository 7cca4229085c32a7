/*
 * Supplies a ConfirmMenu with its wording and its action, which checks the slot, changes it and
 * commits before leaving through the parent.
 */
#include "menus/UnlockMenu.h"

#include "data/SaveData.h"
#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "menus/ProgressMenu.h"
#include "shell/G.h"

UnlockMenu::UnlockMenu(int slot)
    : ConfirmMenu(slot,
                  {Language::getString("UNLOCK_TEXT1") + "\n" + Language::getString("UNLOCK_TEXT2"),
                   Language::getString("UNLOCK_TEXT3") + "\n" + Language::getString("UNLOCK_TEXT4")},
                  0.75, [this] { unlockLevels(); }) {}

void UnlockMenu::unlockLevels() {
    // Checked when the action runs, not when the menu is built; a missing slot ends as a cancel.
    if (saveFileID < 0 || saveFileID >= static_cast<int>(G::saveFiles.size()) ||
        !G::saveFiles[static_cast<size_t>(saveFileID)]) {
        cancel();
        return;
    }
    G::saveFiles[static_cast<size_t>(saveFileID)]->unlockall = true;
    G::commitSave();
    if (parent)
        ProgressMenu::returnToMainList(*parent, 3, "NOTIFY_UNLOCKED");
}
