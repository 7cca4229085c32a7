#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "menus/MenuOptions.h"

namespace platform {
class TextField;
}

class MainMenu;

// The thanks page of the about entry: the authors of the science facts,
// and the people thanked, read from the thanks file and set in three
// columns.
class AboutMenu3 : public MenuOptions {
public:
    static inline const std::string PEOPLE_filename = "text/thanks.txt";

    explicit AboutMenu3(MainMenu& parent);

    // The thanks file's lines (any line ends; empty lines kept) with the
    // name the page adds after them. A missing file gives that name alone.
    static std::vector<std::string> readPeople();

    // Never set on this page.
    std::shared_ptr<platform::TextField> version;

    void layOut() override;

private:
    // The names in three columns side by side, at the first one's height.
    void placeColumns();

    // The first column stands in the layout's column; the other two beside it.
    std::array<std::shared_ptr<platform::TextField>, 3> columns_;
};
