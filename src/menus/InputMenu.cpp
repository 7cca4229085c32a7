/*
 * Offers the two input devices as rows and, when one is chosen, has the title screen fade to a
 * rebinding list for it.
 */
#include "menus/InputMenu.h"

#include <memory>

#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "menus/RebindMenu.h"
#include "shell/G.h"
#include "shell/Navigation.h"

InputMenu::InputMenu() {
    addOption(Language::getString("INPUTMENU_KEYBOARD"), [this] { openKeyboardMenu(); });
    addOption(Language::getString("INPUTMENU_GAMEPAD"), [this] { openGamepadMenu(); });
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.75);
}

// Each choice makes a new RebindMenu; without a parent it does nothing.
void InputMenu::openKeyboardMenu() {
    if (parent)
        parent->fadeOut(std::make_shared<RebindMenu>("keyboard"));
}

void InputMenu::openGamepadMenu() {
    if (parent)
        parent->fadeOut(std::make_shared<RebindMenu>("gamepad"));
}
