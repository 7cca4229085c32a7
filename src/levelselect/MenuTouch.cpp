#include "engine/graphics/Image.h"
#include "levelselect/Menu.h"
#include "widgets/Button.h"
#include "shell/G.h"

// The campaign map shows on a touch device in a trailer recording and in the
// pack arranger; a finger then needs a way back, as on the touch map.
void Menu::addBackButton() {
    Menu* self = this;
    backButton = Button::exitButton([self] { self->gotoMainMenu(); });
    if (!backButton) return;
    backButton->image->smooth = true;
    backButton->active = backButton->visible = G::touchUIHasPriority;
    add(backButton);
}
