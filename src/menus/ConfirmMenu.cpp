/*
 * Lays out a question whose two answers share one line. The constructor adds the explanation and
 * "No" as ordinary rows, closes the column and then attaches "Yes" by hand. On each layout the
 * base class places the column first, because placeAnswers copies the height it gave "No".
 */
#include "menus/ConfirmMenu.h"

#include <cmath>

#include "shell/Language.h"
#include "engine/FP.h"
#include "menus/MainMenu.h"
#include "platform/Error.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "shell/G.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;

ConfirmMenu::ConfirmMenu(int slot, const std::vector<std::string>& lines, double lineScale,
                         std::function<void()> onYes)
    : saveFileID(slot) {
    sideways = true;
    for (const std::string& line : lines)
        addOption(line, nullptr, lineScale);
    noRow = addOption(Language::getString("MENU_NO"), [this] { cancel(); });

    parent = MainMenu::current();
    if (!parent)
        throw platform::Error("a slot confirmation can only be shown on the title screen");
    // "Yes" goes beside "No" instead of below it.
    endColumn();

    yesRow = addOption(Language::getString("MENU_YES"), std::move(onYes));
    content->addChild(yesRow);
}

void ConfirmMenu::layOut() {
    MenuOptions::layOut();
    placeAnswers();
}

// The two widths and seven gaps fill the square: with 700 units left over, the gap is 100 and "No"
// starts at 300.
void ConfirmMenu::placeAnswers() {
    // Three gaps on either side of the pair, one between the words.
    const double gap = std::floor((G::LAYOUT_SIZE - noRow->width() - yesRow->width()) / 7 + 0.5);
    noRow->setX(3 * gap);
    yesRow->setX(noRow->x() + noRow->width() + gap);
    yesRow->setY(noRow->y());
}

void ConfirmMenu::cancel() { Navigation::back(); }
