/*
 * Builds a two-row list: the name, not selectable, and a smaller back row.
 */
#include "menus/PlaceholderList.h"

#include "data/game/Language.h"
#include "shell/Main.h"

PlaceholderList::PlaceholderList(const std::string& name) {
    addOption(name);
    addOption(Language::getString("MENU_BACK"), [] { Main::back(); }, 0.75);
}
