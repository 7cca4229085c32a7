#pragma once

#include "menus/MenuOptions.h"

// Asks which device to rebind, keyboard or gamepad, and opens the
// rebinding list for it.
class InputMenu : public MenuOptions {
public:
    InputMenu();

    void openKeyboardMenu();
    void openGamepadMenu();
};
