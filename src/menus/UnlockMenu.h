#pragma once

#include "menus/ConfirmMenu.h"

// Asks before opening every level of a slot. "Yes" sets the slot's
// unlock-all flag and returns to the main list with a notice; the
// progress list's relock row clears it again.
class UnlockMenu : public ConfirmMenu {
public:
    explicit UnlockMenu(int saveFileID);

    void unlockLevels();
};
