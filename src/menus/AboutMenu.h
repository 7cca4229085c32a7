#pragma once

#include <memory>

#include "menus/MenuOptions.h"

namespace platform {
class TextField;
}

class MainMenu;

// The credits page of the about entry: the game's credit lines, the ways to
// the localisation and thanks pages and to the molecules made, and the
// version in the window's bottom-left corner. Built once with its title
// screen, together with the two other pages, and shown again unchanged.
class AboutMenu : public MenuOptions {
public:
    explicit AboutMenu(MainMenu& parent);

    void update() override;

    void gotoCongrats();
    // Touch devices only; the desktop has no store page to open.
    void gotoMoreGames();

    std::shared_ptr<platform::TextField> version;
};
