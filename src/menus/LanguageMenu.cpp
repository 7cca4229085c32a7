#include "menus/LanguageMenu.h"

#include <algorithm>
#include <memory>

#include "shell/Language.h"
#include "engine/FP.h"
#include "menus/MainMenu.h"
#include "shell/G.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;

LanguageMenu::LanguageMenu() {
    const int current = Language::getLanguageIndex();
    const int count = Language::getNumberOfLanguages();
    for (int i = 0; i < count; ++i) {
        // Each row is made while its own language is current, so it gets
        // that language's font and the font's size factor.
        Language::setLanguageIndex(i);
        addOption(Language::getLanguageName(i), [this, i] { setLanguage(i); }, Language::usingNunito() ? 0.6 : 0.5);
    }
    Language::setLanguageIndex(current);
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.375);

    // Open on the current language's row, the bar already under it.
    selected = count > 0 ? std::clamp(current, 0, count - 1) : 0;
    highlight = G::isMobile ? -1 : selected;
}

void LanguageMenu::setLanguage(int index) {
    Language::setLanguageIndex(index);
    G::commitSave();
    // Every text of the title screen is made again, in the new language.
    FP::set_world(std::make_shared<MainMenu>("language"));
}
