#pragma once

#include <functional>
#include <string>

#include "data/SaveFileInfo.h"
#include "menus/MenuOptions.h"

// The save-slot chooser: one row per slot with its summary; choosing a row
// makes that slot the active one and returns to the progress list. Also
// the home of the slot summaries that the progress and confirmation lists
// show.
class SaveFilesMenu : public MenuOptions {
public:
    // Only "select" (choose the active slot) is offered.
    explicit SaveFilesMenu(const std::string& mode);

    // Counts the completed and the open levels of the campaign layout for
    // one slot and words its summary. The unlock rule reads the active
    // slot, so the slot is made active for the count and the active one is
    // put back afterwards, whatever happens.
    static SaveFileInfo getSaveFileInfo(int slot);
    // The store's "activeSaveFile", or 0 when it is missing or names no
    // slot the game offers (a damaged or foreign store).
    static int activeSlot();

    std::function<void()> makeSelectSlotCallback(int slot);
    // Makes the slot active (created empty when it never was) and writes
    // the store.
    void changeActiveSaveFile(int slot);

    std::string mode;
    int saveSlots = 0;
};
