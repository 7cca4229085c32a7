#include "data/UnlockTester.h"

#include <string>

#include "data/LevelData.h"

namespace {

const LevelDataLevelPack* campaignPack() {
    if (LevelData::levelPacks.size() < 2) {
        return nullptr;
    }
    return LevelData::levelPacks[1].get();
}

// Cells outside the layout hold level number 0, as empty cells do.
int levelAt(int x, int y) {
    const LevelDataLevelPack* pack = campaignPack();
    return pack && pack->layout ? pack->layout->get(x, y) : 0;
}

} // namespace

bool UnlockTester::testUnlocked(int x, int y, const MapContext& context, int mode) {
    const int level = levelAt(x, y);
    if (mode == 0) {
        onlyTemporarilyLocked = false;
        const LevelDataLevelPack* pack = campaignPack();
        const int startLevel = pack ? pack->startLevel : 0;
        // An empty cell is never the start level, even on a map that has none.
        if (context.editing || context.unlockall || (level != 0 && level == startLevel) ||
            LevelData::isCompleted(level, context.completed)) {
            return true;
        }
        testUnlockedIgnoreJustCompleted = false;
        if (context.levelJustCompleted) {
            const bool withIt = testUnlocked(x, y, context, 1);
            testUnlockedIgnoreJustCompleted = true;
            const bool withoutIt = testUnlocked(x, y, context, 2);
            if (!withIt) {
                return withoutIt;
            }
            if (!withoutIt) {
                onlyTemporarilyLocked = true;
                return false;
            }
            return true;
        }
    }

    testUnlockedHasAnOpenedDoor = false;
    testUnlockedHasAnUnopenedDoor = false;
    // Left, right, up, down; the first neighbour that opens the cell decides.
    if (testUnlocked2(x, y, x - 1, y, context) || testUnlocked2(x, y, x + 1, y, context) ||
        testUnlocked2(x, y, x, y - 1, context) || testUnlocked2(x, y, x, y + 1, context)) {
        return true;
    }
    return testUnlockedHasAnUnopenedDoor ? false : testUnlockedHasAnOpenedDoor;
}

bool UnlockTester::testUnlocked2(int x, int y, int nx, int ny, const MapContext& context) {
    const bool ignored = testUnlockedIgnoreJustCompleted && context.levelJustCompleted && context.cursorCell &&
                         context.cursorCell->first == nx && context.cursorCell->second == ny;
    const int level = levelAt(x, y);
    const int neighbour = levelAt(nx, ny);
    if (level == 0 || neighbour == 0) {
        return false;
    }
    const bool completed = LevelData::isCompleted(neighbour, context.completed);
    if (LevelData::getGroup(level) == LevelData::getGroup(neighbour)) {
        return ignored ? false : completed;
    }

    const LevelDataLevelPack& pack = *campaignPack();
    if (pack.hasDoors) {
        // The door map holds both keys of every door, so a door is crossed
        // from either side.
        if (pack.doors.contains(doorKey(nx, ny, x, y))) {
            if (ignored || !completed) {
                testUnlockedHasAnUnopenedDoor = true;
            } else {
                testUnlockedHasAnOpenedDoor = true;
            }
        }
    } else {
        // Without doors the last neighbour of another group decides.
        testUnlockedHasAnOpenedDoor = completed;
    }
    return false;
}
