#pragma once

#include <memory>
#include <string>

#include "menus/MenuOptions.h"

namespace platform {
class TextField;
}

class SettingsSlider;

// The settings list: music and effect volume, language, bindings, full
// screen, progress and the way back. The volumes go into the store on
// every update, so the sound code hears them at once, and reach the disk
// whenever the list is left. The title screen builds one and shows that
// same list each time.
class SettingsMenu : public MenuOptions {
public:
    SettingsMenu();

    void update() override;
    void fadeOut(std::function<void()> callback = nullptr, int delay = 0) override;

    // Rewrites the end of a toggle row: the word for the old state becomes
    // the word for the new one (on: offWord → onWord). The row is centred
    // again on the layout square either way.
    static void doOnOff(platform::TextField& field, bool on, const std::string& onWord, const std::string& offWord);

    void openLanguageMenu();
    void openInputMenu();
    void openProgressMenu();
    void toggleRepeatMoves();
    void toggleFPSCounter();
    void toggleInputSystem();

    std::shared_ptr<platform::TextField> repeatText;
    std::shared_ptr<platform::TextField> inputSystemText;
    std::shared_ptr<SettingsSlider> musicSlider;
    std::shared_ptr<SettingsSlider> sfxSlider;
    std::shared_ptr<platform::TextField> fullscreenText;
    std::shared_ptr<platform::TextField> fpsText;
    std::shared_ptr<platform::TextField> multipleSaveFilesText;

private:
    // Opens a list on top of this one, the title staying.
    void open(const std::shared_ptr<MenuOptions>& list);
};
