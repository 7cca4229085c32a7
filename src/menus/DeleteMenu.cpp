#include "menus/DeleteMenu.h"

#include "data/SaveData.h"
#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "menus/ProgressMenu.h"
#include "menus/SaveFilesMenu.h"
#include "platform/SharedObject.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/Settings.h"

namespace {

std::string slotSummary(int slot) {
    const SaveFileInfo info = SaveFilesMenu::getSaveFileInfo(slot);
    return Settings::flag("multipleSaveFiles") ? info.text : info.singleText;
}

} // namespace

DeleteMenu::DeleteMenu(int slot)
    : ConfirmMenu(slot,
                  {Language::getString("DELETE_TEXT1") + "\n" + Language::getString("DELETE_TEXT2"),
                   slotSummary(slot)},
                  1, [this] { deleteSaveData(); }) {}

void DeleteMenu::deleteSaveData() {
    const bool exists = saveFileID >= 0 && saveFileID < static_cast<int>(G::saveFiles.size()) &&
                        G::saveFiles[static_cast<size_t>(saveFileID)];
    // A slot that was never made holds no progress: nothing to erase.
    if (!exists) {
        cancel();
        return;
    }
    std::shared_ptr<SaveData> slot = G::saveFiles[static_cast<size_t>(saveFileID)];
    // Everything but the user id, which keeps naming the same player.
    slot->completed.clear();
    slot->levelx = -1;
    slot->levely = -1;
    slot->unlockall = false;
    slot->hasUsedReset = false;
    slot->hasUsedUndo = false;
    slot->hideTapRegions = false;
    slot->molecules.reset();
    slot->hydrogen.clear();
    G::commitSave();

    // The rooms' remembered cursor cells belonged to the erased progress.
    Navigation::forgetMapCursor();
    if (G::so)
        G::so->data["activeSaveFile"] = saveFileID;
    G::saveData = slot;

    if (parent)
        ProgressMenu::returnToMainList(*parent, 3, "NOTIFY_DELETED");
}
