#pragma once

#include "menus/ConfirmMenu.h"

// Asks before erasing a slot's progress. "Yes" keeps only the slot's user
// id, makes the slot the active one and returns to the main list with a
// notice.
class DeleteMenu : public ConfirmMenu {
public:
    explicit DeleteMenu(int saveFileID);

    void deleteSaveData();
};
