/*
 * Lists the save slots, words a summary for each and switches between them. A summary walks the
 * campaign grid while G::saveData points at the slot being counted, and a keeper object restores
 * the pointer on the way out. Choosing a row stores the slot number, swaps the shared pointer
 * where the slot exists, lets Navigation::initSO() settle the rest, commits, and then goes back.
 */
#include "menus/SaveFilesMenu.h"

#include <cmath>
#include <memory>

#include "data/LevelData.h"
#include "data/LevelDataLevelPack.h"
#include "data/SaveData.h"
#include "data/UnlockTester.h"
#include "shell/Language.h"
#include "menus/MainMenu.h"
#include "platform/SharedObject.h"
#include "shell/G.h"
#include "shell/Navigation.h"
#include "shell/Settings.h"

namespace {

// Puts the active slot back when a summary is done, also when the count
// throws half-way.
class ActiveSlotKeeper {
public:
    ActiveSlotKeeper() : active_(G::saveData) {}
    ~ActiveSlotKeeper() { G::saveData = active_; }
    ActiveSlotKeeper(const ActiveSlotKeeper&) = delete;
    ActiveSlotKeeper& operator=(const ActiveSlotKeeper&) = delete;

private:
    // A shared copy, so the previous slot stays alive while G::saveData points elsewhere.
    std::shared_ptr<SaveData> active_;
};

// Gives null for a number outside G::saveFiles; callers test the result before using it.
std::shared_ptr<SaveData> slotAt(int n) {
    if (n < 0 || n >= static_cast<int>(G::saveFiles.size()))
        return nullptr;
    return G::saveFiles[static_cast<size_t>(n)];
}

} // namespace

SaveFilesMenu::SaveFilesMenu(const std::string& listMode) : mode(listMode), saveSlots(Settings::SLOT_COUNT) {
    for (int i = 0; i < saveSlots; ++i)
        addOption(getSaveFileInfo(i).text, makeSelectSlotCallback(i));
    if (!G::isMobile) {
        addOption(Language::getString("MENU_BACK"), [] { Navigation::back(); }, 0.75);
        // The slot rows are added first and in slot order, so a slot's number serves as its row
        // index.
        selected = activeSlot();
        highlight = selected;
    }
}

int SaveFilesMenu::activeSlot() {
    const std::optional<double> stored = Settings::number("activeSaveFile");
    // Tested before the cast to int: 1.5 fails the floor test, -1 and SLOT_COUNT fail the range,
    // and NaN differs from its own floor. All of them fall back to slot 0.
    if (!stored || *stored != std::floor(*stored) || *stored < 0 || *stored >= Settings::SLOT_COUNT)
        return 0;
    return static_cast<int>(*stored);
}

SaveFileInfo SaveFilesMenu::getSaveFileInfo(int n) {
    SaveFileInfo info;
    const std::shared_ptr<SaveData> slot = slotAt(n);
    if (!slot) {
        info.isEmpty = true;
    } else {
        ActiveSlotKeeper keeper;
        // Must come before mapContext(), so that the context is taken with this slot active.
        G::saveData = slot;
        const MapContext context = Navigation::mapContext();
        const bool bonusVisible = LevelData::bonusLevelsVisible(context);
        const LevelDataLevelPack* campaign =
            LevelData::levelPacks.size() > 1 ? LevelData::levelPacks[1].get() : nullptr;
        if (campaign && campaign->layout) {
            const CellGrid& grid = *campaign->layout;
            // The bonus rows are the last ones: with a height of 20 and 4 bonus rows, y from 16 to
            // 19 is passed over while the bonus levels are hidden.
            const int height = grid.height();
            for (int x = 0; x < grid.width(); ++x) {
                for (int y = 0; y < height; ++y) {
                    // The bonus rows count only once the bonus levels show.
                    if (y >= height - campaign->bonusLevelsHeight && !bonusVisible)
                        continue;
                    const int level = grid.get(x, y);
                    if (level == 0)
                        continue;
                    if (LevelData::isCompleted(level, context.completed)) {
                        // A completed level counts as visible without the unlock test, so the
                        // completed count cannot overtake the visible one.
                        ++info.levelsCompleted;
                        ++info.levelsVisible;
                    } else if (UnlockTester::testUnlocked(x, y, context)) {
                        ++info.levelsVisible;
                    }
                }
            }
        }
        // A slot unlocked as a whole is not empty even with no level completed; an existing slot
        // with neither is worded as empty.
        info.isEmpty = info.levelsCompleted == 0 && !slot->unlockall;
    }

    const std::string number = std::to_string(n + 1);
    if (!info.isEmpty) {
        const std::string completed = std::to_string(info.levelsCompleted);
        const std::string visible = std::to_string(info.levelsVisible);
        // The key carries the one-based number, so n = 0 asks for SLOTS_SLOT1_INFO. Outside the
        // offered slots only singleText is filled.
        if (n >= 0 && n < Settings::SLOT_COUNT)
            info.text = Language::getString("SLOTS_SLOT" + number + "_INFO", completed, visible);
        info.singleText = Language::getString("SLOTS_SINGLE_INFO", completed, visible);
    } else {
        if (n >= 0 && n < Settings::SLOT_COUNT)
            info.text = Language::getString("SLOTS_SLOT" + number + "_EMPTY");
        info.singleText = Language::getString("SLOTS_SINGLE_INFO");
    }
    return info;
}

std::function<void()> SaveFilesMenu::makeSelectSlotCallback(int slot) {
    return [this, slot] {
        changeActiveSaveFile(slot);
        Navigation::back();
    };
}

void SaveFilesMenu::changeActiveSaveFile(int slot) {
    if (!G::so || slot < 0 || slot >= Settings::SLOT_COUNT)
        return;
    // Stored before initSO() runs: for a slot that does not exist yet, this entry is the only
    // trace of the choice.
    G::so->data["activeSaveFile"] = slot;
    if (auto chosen = slotAt(slot))
        G::saveData = chosen;
    // Creates the slot when it never existed and makes it the active one.
    Navigation::initSO();
    G::commitSave();
}
