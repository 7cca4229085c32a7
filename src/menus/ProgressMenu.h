#pragma once

#include <string>

#include "menus/MenuOptions.h"

class MainMenu;

// The progress list: the active slot's summary, and the ways to change
// the slot, delete its progress, or open or lock all its levels. It keeps
// nothing of its own; the title screen builds a new one each time it is
// revealed, so it always describes the slot active at that moment.
class ProgressMenu : public MenuOptions {
public:
    ProgressMenu();

    void changeSlot();
    void deleteProgress();
    void unlockLevels();
    // Takes effect at once, without a confirmation.
    void relockLevels();

    // After a change of progress: closes `levels` lists at once, so the
    // main list comes back on its first row, with the notice (a text id)
    // shown between the title and the list.
    static void returnToMainList(MainMenu& menu, int levels, const std::string& noticeId);
};
