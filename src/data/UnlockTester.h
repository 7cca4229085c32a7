#pragma once

#include "data/MapContext.h"

// Which cells of the campaign map are open. A level opens when it is the
// start level, when it is solved, or from a solved neighbour: within its own
// group any solved neighbour opens it, across groups only doors do, and only
// when no door into it comes from an unsolved level.
//
// Right after a solve the map shows the levels that solve opened as still
// locked and then animates them open; the tests therefore tell apart a
// level that only the level just completed opens.
class UnlockTester {
public:
    // After a false result of a mode 0 test: the level is locked only while
    // the level just completed is being shown.
    static inline bool onlyTemporarilyLocked = false;
    // While true, the neighbour test ignores the cell of the level just completed.
    static inline bool testUnlockedIgnoreJustCompleted = false;
    // Scratch results of one test: some door into the cell comes from a
    // completed level / from one that is not completed (or is being ignored).
    static inline bool testUnlockedHasAnOpenedDoor = false;
    static inline bool testUnlockedHasAnUnopenedDoor = false;

    // Whether cell (x, y) of the campaign layout is open. Callers use mode 0;
    // modes 1 and 2 are its two inner probes.
    static bool testUnlocked(int x, int y, const MapContext& context, int mode = 0);
    // Whether the neighbour (nx, ny) alone opens cell (x, y); sets the door flags.
    static bool testUnlocked2(int x, int y, int nx, int ny, const MapContext& context);
};
