#include "menus/RebindMenu.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "menus/MainMenu.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "platform/Time.h"
#include "shell/G.h"
#include "shell/Gamepad.h"
#include "shell/InputBinding.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;

namespace {

// Keys the menus themselves answer to. While a key rebinding waits, each
// binds only to its own input, so that no input can lose the key the
// player needs to get back here.
const std::map<int, std::string>& reservedKeys() {
    static const std::map<int, std::string> keys = {
        {Key::ESCAPE, "exit"}, {Key::ENTER, "select"}, {Key::SPACE, "select"}, {Key::LEFT, "left"},
        {Key::UP, "up"},       {Key::RIGHT, "right"},  {Key::DOWN, "down"},
    };
    return keys;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

RebindMenu::RebindMenu(const std::string& listMode) : mode(listMode) {
    // Pad buttons reach the list through the shell's hook while a
    // rebinding waits; at other times they go on as keys.
    Gamepad::rebindButton = [](int button) {
        if (!s_rebinding)
            return false;
        onGamepadButtonDown(button);
        return true;
    };

    double scale = 0.9;
    if (!gamepad()) {
        scale = 0.65;
        for (const char* action : {"up", "down", "left", "right"})
            addButton(action, scale);
    }
    for (const char* action : {"select", "undo", "reset", "exit"})
        addButton(action, scale);
    addOption("", nullptr, 1);
    addOption(Language::getString("REBIND_RESETALL"), [this] { resetall(); }, scale * 0.75);
    if (!G::isMobile)
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, scale * 0.75);
    updateButtonText(false);

    underscoreText = G::makeText("_", scale * 50, Language::getFontThin(), TEXT_COLOR);
    underscoreText->setVisible(false);
    content->addChild(underscoreText);
}

RebindMenu::~RebindMenu() {
    if (s_rebindList == this)
        stopRebinding();
}

void RebindMenu::addButton(const std::string& action, double scale) {
    const int index = static_cast<int>(buttons.size());
    auto row = addOption("", [this, index] { rebind(index); }, scale, "left");
    inputGroups.push_back(action);
    inputButtons.push_back(row);
    if (gamepad()) {
        // Its own picture comes with the first rewrite of the rows.
        auto picture = std::make_shared<platform::Bitmap>(InputBinding::getMappedGamepadImage("select", true));
        picture->setSmoothing(false);
        content->addChild(picture);
        inputGamepadBitmaps.push_back(picture);
    }
}

std::string RebindMenu::label(size_t row, const std::string& binding) const {
    return Language::getString("REBIND_" + upper(inputGroups[row]), binding);
}

std::string RebindMenu::gamepadPadString() {
    const std::string font = Language::getString("LOCALE_FONT");
    if (font == "Quicksand")
        return std::string(4, ' ');
    if (font == "Nunito")
        return std::string(6, ' ');
    return std::string(7, ' ');
}

void RebindMenu::updateButtonText(bool show) {
    for (size_t i = 0; i < inputButtons.size() && i < inputGroups.size(); ++i) {
        platform::TextField& row = *inputButtons[i];
        const std::string& action = inputGroups[i];
        if (!show) {
            row.setText(label(i, ""));
        } else if (!gamepad()) {
            row.setText(label(i, InputBinding::getMappedKeyName(action)));
        } else if (i < inputGamepadBitmaps.size()) {
            row.setText(label(i, ""));
            // A button without a picture (a stick press, a damaged stored
            // binding) shows an empty space after the label.
            platform::Bitmap& picture = *inputGamepadBitmaps[i];
            picture.setBitmapData(InputBinding::getMappedGamepadImage(action, true));
            picture.setScaleX(PAD_PICTURE_SCALE);
            picture.setScaleY(PAD_PICTURE_SCALE);
            picture.setX(row.x() + row.width());
            picture.setY(row.y() + row.height() * 0.6 - picture.height() * 0.5);
            // The waiting row's picture stays hidden under its prompt.
            picture.setVisible(!(waits() && static_cast<int>(i) == s_rebindIndex));
            // The row, and so the highlight bar, reaches over the picture.
            row.setText(row.text() + gamepadPadString());
        }
    }
    // Rows shown again (the window changed size) keep the prompt of the
    // row that waits.
    if (show && waits())
        blinkPrompt(static_cast<size_t>(s_rebindIndex), blinkTime());
}

void RebindMenu::layOut() {
    updateButtonText(false);
    MenuOptions::layOut();
    placeLabels();
}

void RebindMenu::placeLabels() {
    if (gamepad())
        for (size_t i = 0; i < inputButtons.size(); ++i)
            inputButtons[i]->setText(label(i, "") + gamepadPadString());
    // The labels end on one line left of the centre, and the bindings grow
    // to the right of it. Where the widest label would start past the
    // window's left edge (a long word in a window no wider than the
    // square), the line stands further right, as far as that label needs.
    double widest = 0;
    for (const auto& row : inputButtons)
        widest = std::max(widest, row->width());
    const double line = std::max(gamepad() ? 320.0 : 310.0, G::layoutLeft() + MARGIN + BAR_PAD + widest);
    for (const auto& row : inputButtons)
        row->setX(line - row->width());
    updateButtonText();
}

void RebindMenu::rebind(int index) {
    if (index < 0 || index >= static_cast<int>(inputButtons.size()))
        return;
    s_rebinding = true;
    s_rebindIndex = index;
    s_rebindList = this;
    rebindingStartTime = platform::Time::getTimer();
    if (gamepad() && index < static_cast<int>(inputGamepadBitmaps.size()))
        inputGamepadBitmaps[static_cast<size_t>(index)]->setVisible(false);
}

void RebindMenu::resetall() {
    if (gamepad())
        InputBinding::resetGamepad();
    else
        InputBinding::resetKeys();
    updateButtonText();
}

bool RebindMenu::waitingRowIsValid(const RebindMenu& list) {
    return s_rebindIndex >= 0 && s_rebindIndex < static_cast<int>(list.inputButtons.size()) &&
           s_rebindIndex < static_cast<int>(list.inputGroups.size()) &&
           (!list.gamepad() || s_rebindIndex < static_cast<int>(list.inputGamepadBitmaps.size()));
}

bool RebindMenu::waits() const { return s_rebinding && s_rebindList == this && waitingRowIsValid(*this); }

void RebindMenu::stopRebinding() {
    s_rebinding = false;
    s_rebindIndex = -1;
    s_rebindList = nullptr;
}

void RebindMenu::endRebinding() {
    s_rebinding = false;
    updateButtonText();
    // Nothing else may act on the key that ended the wait.
    Input::clear();
}

int64_t RebindMenu::blinkTime() const {
    const int64_t elapsed = platform::Time::getTimer() - rebindingStartTime;
    return ((elapsed % BLINK_MS) + BLINK_MS) % BLINK_MS;
}

void RebindMenu::blinkPrompt(size_t row, int64_t t) {
    const bool shown = t > BLINK_MS / 2;
    if (!gamepad()) {
        inputButtons[row]->setText(label(row, shown ? "_" : "  "));
        return;
    }
    inputButtons[row]->setText(label(row, gamepadPadString()));
    underscoreText->setVisible(shown);
    if (shown) {
        // Where the hidden picture stands.
        const platform::Bitmap& picture = *inputGamepadBitmaps[row];
        underscoreText->setY(inputButtons[row]->y());
        underscoreText->setX(picture.x() + picture.width() * 0.5 - underscoreText->width() * 0.5);
    }
}

void RebindMenu::update() {
    // Leaving the list drops a waiting rebinding.
    if (busy && s_rebinding) {
        s_rebinding = false;
        updateButtonText();
    }
    if (gamepad())
        for (size_t i = 0; i < inputGamepadBitmaps.size() && i < inputButtons.size(); ++i)
            inputGamepadBitmaps[i]->setAlpha(inputButtons[i]->alpha());

    if (s_rebinding && !waitingRowIsValid(*this)) {
        // Left over from another list: this one has no such row.
        stopRebinding();
        updateButtonText();
    }
    if (!s_rebinding) {
        underscoreText->setVisible(false);
        MenuOptions::update();
        return;
    }

    // A rebinding waits: the selection stays and no row fires.
    const auto row = static_cast<size_t>(s_rebindIndex);
    blinkPrompt(row, blinkTime());
    if (!Input::pressed(Key::ANY))
        return;
    // A key ends a pad rebinding without a change; pad buttons arrive
    // through onGamepadButtonDown.
    if (!gamepad()) {
        const std::string& action = inputGroups[row];
        const auto reserved = reservedKeys().find(Input::lastKey);
        if (reserved == reservedKeys().end() || reserved->second == action)
            InputBinding::bindKey(action, Input::lastKey, Input::lastKeyCharCode);
    }
    endRebinding();
}

void RebindMenu::onGamepadButtonDown(int button) {
    if (!s_rebinding)
        return;
    auto* menu = MainMenu::current();
    if (!menu)
        return;
    auto list = std::dynamic_pointer_cast<RebindMenu>(menu->options);
    if (!list)
        return;
    if (list->gamepad() && waitingRowIsValid(*list)) {
        const std::string& action = list->inputGroups[static_cast<size_t>(s_rebindIndex)];
        switch (button) {
        case 0: case 1: case 2: case 3: case 9: case 10: case 15: case 16:
            InputBinding::bindGamepad(action, button);
            break;
        case 4: case 6:
            // Back and Start serve only to leave.
            if (action == "exit")
                InputBinding::bindGamepad(action, button);
            break;
        default:
            // A button without a picture: the prompt keeps waiting.
            return;
        }
    }
    s_rebinding = false;
    list->updateButtonText();
}
