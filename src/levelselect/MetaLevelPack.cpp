/*
 * Runs the overview and the pack rooms as worlds nested in one another: the rooms are built up
 * front, and the static activeLevelPack decides which of them, if any, gets updates and drawing on
 * top of the overview. The number outlives each instance, so the constructor checks it against the
 * current registry. Code that changes it while the rooms are live also refreshes the keyboard
 * button and then the name line.
 */
#include "levelselect/MetaLevelPack.h"

#include "data/LevelData.h"
#include "engine/FP.h"
#include "engine/graphics/Text.h"
#include "platform/Bitmap.h"
#include "platform/Sprite.h"
#include "engine/utils/Input.h"
#include "levelselect/LevelPackButton.h"
#include "levelselect/Menu.h"
#include "shell/G.h"

using net::reruveruz::FP;
using net::reruveruz::utils::Input;

MetaLevelPack::MetaLevelPack() : LevelPack(0) {
    if (Menu::editing) activeLevelPack = 0;
    levelPacks.resize(LevelData::levelPacks.size());
    for (size_t i = 1; i < LevelData::levelPacks.size(); ++i)
        levelPacks[i] = std::make_shared<LevelPack>(static_cast<int>(i), this);
    updateLists();
    // A pack number kept from a registry that had more packs shows the overview.
    if (!activeRoom()) activeLevelPack = 0;
    LevelPack* shown = activeLevelPack != 0 ? activeRoom() : this;
    shown->starting = true;
    shown->updateKeyboardButton();
    shown->starting = false;
    showNameLine();
}

void MetaLevelPack::showNameLine() {
    // Ending every room first clears the overlay whichever one was shown before; then just the
    // shown line is put back, unless it already has a parent.
    for (const auto& room : levelPacks)
        if (room) room->end();
    if (Menu::editing || !G::overlay) return;
    LevelPack* shown = activeRoom();
    if (shown) LevelPack::end();
    const auto& line = (shown ? shown : this)->levelName->_bitmap;
    if (!line->parent()) G::overlay->addChild(line);
}

void MetaLevelPack::end() {
    for (const auto& room : levelPacks)
        if (room) room->end();
    LevelPack::end();
}

LevelPack* MetaLevelPack::activeRoom() const {
    if (activeLevelPack <= 0 || static_cast<size_t>(activeLevelPack) >= levelPacks.size()) return nullptr;
    return levelPacks[static_cast<size_t>(activeLevelPack)].get();
}

void MetaLevelPack::setActive(int i) {
    if (i < 1 || static_cast<size_t>(i) >= levelPacks.size()) return;
    activeLevelPack = i;
    levelPacks[static_cast<size_t>(i)]->updateKeyboardButton();
    showNameLine();
    if (LevelPackButton::levelsInSet(i) == 0) {
        Menu::editing = true;
        FP::set_world(std::make_shared<Menu>());
    }
}

void MetaLevelPack::update() {
    if (Menu::editing) {
        LevelPack::update();
        return;
    }
    if (Input::pressed(std::string("exit"))) {
        LevelPack* room = activeRoom();
        if (!room) {
            LevelPack::update();
        } else if (room->transitioning) {
            FP::set_world(std::make_shared<Menu>());
            return;
        } else {
            activeLevelPack = 0;
            updateKeyboardButton();
            showNameLine();
        }
    } else if (LevelPack* room = activeRoom()) {
        // A nested room is not the engine's current world, so its pending additions and removals
        // are applied here before it updates.
        room->updateLists();
        room->update();
        // The room's own update may have stepped back to the overview, so the number is read again
        // instead of trusting room.
        if (activeLevelPack == 0 || G::isMobile) LevelPack::update();
    } else {
        LevelPack::update();
    }
    if (activeLevelPack != 0) levelName->set_text("");
}

void MetaLevelPack::begin() { LevelPack::begin(); }

void MetaLevelPack::render() {
    LevelPack::render();
    if (LevelPack* room = activeRoom()) room->render();
}

void MetaLevelPack::comeFrom(const std::shared_ptr<Level>& level) {
    // With no pack shown there is no room the level came back to.
    if (LevelPack* room = activeRoom()) room->comeFrom(level);
}

bool MetaLevelPack::isLevelCompleted(int i) const {
    const int levels = LevelPackButton::levelsInSet(i);
    // Rounds the half up: 5 levels need 3 completed and 4 need 2. A pack without levels needs 0
    // and so counts as completed.
    return LevelPackButton::completedInSet(i) >= (levels + 1) / 2;
}
