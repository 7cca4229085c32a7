/*
 * Builds the first about page and wires its rows to two sub-pages, the credits roll and the way
 * back. The constructor makes the rows once and keeps a plain pointer to the title screen it is
 * given. From then on update runs the shared list behaviour and pins the version text to the
 * window's corner, reading that title screen's position and scale.
 */
#include "menus/AboutMenu.h"

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/World.h"
#include "menus/AboutMenu2.h"
#include "menus/AboutMenu3.h"
#include "menus/MainMenu.h"
#include "platform/SharedObject.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "shell/G.h"
#include "shell/GameInfo.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;

namespace {

bool hasMadeMolecules() {
    if (!G::so)
        return false;
    // A stored null counts the same as a missing entry, so the molecules row is left out in both
    // cases.
    const auto it = G::so->data.find("lastCompletedMolecules");
    return it != G::so->data.end() && !it->is_null();
}

} // namespace

AboutMenu::AboutMenu(MainMenu& menu) {
    parent = &menu;
    // Just below the title, higher than the lists' usual start.
    contentStartY = menu.titleFoot() - 15;
    auto localisation = std::make_shared<AboutMenu2>(menu);
    auto thanks = std::make_shared<AboutMenu3>(menu);

    addOption(Language::getString("ABOUT_TEXT1") + "\n" + Language::getString("ABOUT_TEXT2"), nullptr, 0.6);
    for (const char* id : {"ABOUT_MUSIC", "ABOUT_LEVELADVISOR", "ABOUT_PRODUCER", "ABOUT_PELKPORTING"})
        addOption(Language::getString(id), nullptr, 0.48);
    addOption("", nullptr, 1);
    addOption(Language::getString("ABOUT_PAGE_LOCALISATION"), localisation, 0.6);
    addOption(Language::getString("ABOUT_PAGE_THANKS"), thanks, 0.6);
    if (hasMadeMolecules())
        addOption(Language::getString("ABOUT_MOLECULES"), [this] { gotoCongrats(); }, 0.6);
    // Touch devices need no back row, as the title screen adds its own back button there.
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.6);
    else
        addOption(Language::getString("MENU_MOREGAMES"), [this] { gotoMoreGames(); }, 0.6);

    // Fades with the rows, but never shows where the layout puts it: update
    // keeps it in the window's corner.
    version = addOption("v" + GameInfo::VERSION, nullptr, 0.3);
    version->setX(-5000000);
    version->setY(-5000000);
    content->addChild(version);
}

void AboutMenu::update() {
    MenuOptions::update();
    if (!parent)
        return;
    const platform::Sprite& square = *parent->content;
    // Window coordinates become square units by subtracting the square's offset and dividing by
    // its scale: with x 100 and scale 2, the window's left edge lies at -50, and MARGIN is added
    // after that.
    version->setX(-square.x() / square.scaleX() + MARGIN);
    version->setY((FP::height - square.y()) / square.scaleY() - version->height() - MARGIN);
}

void AboutMenu::gotoCongrats() {
    if (!parent)
        return;
    // The molecules stored by the last roll, then back to this title screen.
    parent->fadeOutToWorld(Navigation::credits(), true);
}

void AboutMenu::gotoMoreGames() {}
