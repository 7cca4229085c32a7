/*
 * Builds the settings rows and carries their state into the store. The sliders hold the live
 * volumes, and update() copies both across unless the list is busy; fadeOut() commits them before
 * the base class does its part. Submenus are handed to the parent's fadeOut(), while the toggles
 * flip their state first and then rewrite the end of their row.
 */
#include "menus/SettingsMenu.h"

#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "menus/InputMenu.h"
#include "menus/LanguageMenu.h"
#include "menus/ProgressMenu.h"
#include "menus/SettingsSlider.h"
#include "platform/SharedObject.h"
#include "platform/TextField.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/Settings.h"

namespace {

// Without a store the value is simply dropped; the slider still keeps it.
void storeVolume(const char* key, double value) {
    if (G::so)
        G::so->data[key] = value;
}

} // namespace

SettingsMenu::SettingsMenu() {
    // A volume missing from the store starts at 0.
    musicSlider = addSlider(Language::getString("SETTINGS_MUSIC"), Settings::number("musicVolume").value_or(0));
    sfxSlider = addSlider(Language::getString("SETTINGS_SFX"), Settings::number("sfxVolume").value_or(0));
    addOption(Language::getString("SETTINGS_LANGUAGE", Language::getString("LOCALE_NAME")),
              [this] { openLanguageMenu(); });
    if (!G::isMobile)
        addOption(Language::getString("SETTINGS_INPUT"), [this] { openInputMenu(); });
    if (G::isDesktop) {
        fullscreenText = addOption(Language::getString("SETTINGS_FULLSCREENON"), [] { Navigation::toggleFullscreen(); });
        // The two "words" are whole row texts here. The row was added with the FULLSCREENON text,
        // so only the windowed state changes it.
        doOnOff(*fullscreenText, Settings::flag("windowed"), Language::getString("SETTINGS_FULLSCREENOFF"),
                Language::getString("SETTINGS_FULLSCREENON"));
    }
    addOption(Language::getString("SETTINGS_PROGRESS"), [this] { openProgressMenu(); });
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.75);
}

void SettingsMenu::doOnOff(platform::TextField& field, bool on, const std::string& onWord,
                           const std::string& offWord) {
    // With on true and the words "on" and "off", a row ending in "off" has that ending replaced by
    // "on"; one already ending in "on" does not match and keeps its text.
    const std::string& oldWord = on ? offWord : onWord;
    const std::string& newWord = on ? onWord : offWord;
    const std::string& text = field.text();
    // A literal comparison of the ending: only the last word may change.
    if (text.size() >= oldWord.size() && text.compare(text.size() - oldWord.size(), oldWord.size(), oldWord) == 0)
        field.setText(text.substr(0, text.size() - oldWord.size()) + newWord);
    field.setX((G::LAYOUT_SIZE - field.width()) * 0.5);
}

void SettingsMenu::update() {
    // Runs first, so any change it makes to busy or to the sliders counts in this same update.
    MenuOptions::update();
    if (busy)
        return;
    storeVolume("sfxVolume", sfxSlider->value);
    storeVolume("musicVolume", musicSlider->value);
}

void SettingsMenu::fadeOut(std::function<void()> callback, int delay) {
    // Every way out of the list passes here, so the volumes reach the disk.
    G::commitSave();
    MenuOptions::fadeOut(std::move(callback), delay);
}

void SettingsMenu::open(const std::shared_ptr<MenuOptions>& list) {
    // Without a parent nothing opens, and the new list is released when the caller's expression
    // ends.
    if (parent)
        parent->fadeOut(list);
}

void SettingsMenu::openLanguageMenu() { open(std::make_shared<LanguageMenu>()); }

void SettingsMenu::openInputMenu() { open(std::make_shared<InputMenu>()); }

void SettingsMenu::openProgressMenu() { open(std::make_shared<ProgressMenu>()); }

void SettingsMenu::toggleRepeatMoves() {
    G::repeatMove = !G::repeatMove;
    if (repeatText)
        doOnOff(*repeatText, G::repeatMove, "on", "off");
}

void SettingsMenu::toggleFPSCounter() {
    Navigation::toggleFPSCounter();
    // The state is read back after the toggle, so the row shows what Navigation reports.
    if (fpsText)
        doOnOff(*fpsText, Navigation::fpsCounterShown(), "on", "off");
}

void SettingsMenu::toggleInputSystem() {
    // Worked out once, before the store changes, and used for both the entry and the row: true
    // reads "preview", false "simple".
    const bool value = !Settings::flag("previewSwipes");
    if (G::so)
        G::so->data["previewSwipes"] = value;
    if (inputSystemText)
        doOnOff(*inputSystemText, value, "preview", "simple");
}
