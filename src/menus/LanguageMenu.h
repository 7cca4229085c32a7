#pragma once

#include "menus/MenuOptions.h"

// One row per language of the language table, each written in its own
// language and font, and the way back. A choice is stored at once and the
// title screen is built anew in that language, back on the settings list.
class LanguageMenu : public MenuOptions {
public:
    LanguageMenu();

    void setLanguage(int index);
};
