#pragma once

#include <memory>
#include <string>
#include <vector>

#include "menus/MenuOptions.h"

namespace platform {
class TextField;
}

class MainMenu;

// The localisation page of the about entry: the localisation team by role
// and language in two columns under the company's name, and the testers in
// a third.
class AboutMenu2 : public MenuOptions {
public:
    explicit AboutMenu2(MainMenu& parent);

    // Touch devices only; the desktop has no store page to open.
    void gotoMoreGames();
    void gotoMainMenu();

    // Splits, in place, every entry of 36 characters or more at its last
    // space among characters 15 to 35; the rest goes on the next line,
    // indented by two spaces. Characters are counted, not bytes.
    static std::vector<std::string>& linebreakList(std::vector<std::string>& list);

    // The Japanese translator's name in Latin letters; the four Japanese
    // characters after it, in parentheses, are set in a Japanese font.
    static inline const std::string JAPANESE_NAME = "Rin Okamoto";

    // Never set on this page.
    std::shared_ptr<platform::TextField> version;
};
