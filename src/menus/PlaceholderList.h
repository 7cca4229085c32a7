#pragma once

#include <string>

#include "menus/MenuOptions.h"

// Holds the place of a list the title screen does not have yet (language,
// bindings, progress, about): its name and the way back.
class PlaceholderList : public MenuOptions {
public:
    explicit PlaceholderList(const std::string& name);
};
