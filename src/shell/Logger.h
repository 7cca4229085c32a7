#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class LevelData;

namespace rules {
struct PuzzleState;
struct HistorySnapshot;
} // namespace rules

// The bookkeeping around levels: a solve marks the level completed in the
// active save slot, names and remembers the molecule made, records hydrogen
// solutions, reports unexpected results to us, and grants achievements. At
// start-up the achievements are derived again from the saved progress, as
// the game itself never stores which ones it has granted. In trade-show mode
// it also counts what each visitor tried and solved.
//
// Statistics records are built where a statistics server would want them,
// but they go nowhere (`magic` drops them).
class Logger {
public:
    // What the bookkeeping reads of the level being played. The level world
    // fills it from its own state; nothing here touches drawing objects.
    struct PlayedLevel {
        // Level number; 0 for a level outside the registry (an editor test
        // play or a launched level string).
        int id;
        // The level record: identity, formula and corner pieces.
        const LevelData& src;
        // The atoms in the level's order, with their bonds.
        const rules::PuzzleState& state;
        // Closed steps, oldest first.
        const std::vector<rules::HistorySnapshot>& undoStack;
        // The level's label text.
        std::string title;
    };

    // What a solve asks of the level world afterwards.
    struct Completion {
        // False when nothing was recorded (level number 0).
        bool recorded = false;
        // The solve made hydrogen: show the emblem. Otherwise an emblem
        // already shown fades out.
        bool madeHydrogen = false;
    };

    static constexpr std::string_view VERSION = "2.0.2";

    // User id for statistics records.
    static inline std::optional<std::string> uid;
    // Trade-show mode: level identities the current visitor started and solved.
    static inline std::set<std::string> levelsTried;
    static inline int levelsTriedCount = 0;
    static inline std::set<std::string> levelsCompleted;
    static inline int levelsCompletedCount = 0;
    // Scratch counter of the several-molecules test.
    static inline int connectedAtomCount = 0;

    // After the store's defaults and save slots are in place.
    static void init();
    // Once the first world is chosen (and with it the level registry).
    static void initCheckAchievements();

    static void startedLevel(const PlayedLevel& level);
    // A level was solved (not during auto-play).
    static Completion completedLevel(const PlayedLevel& level);
    static void resetLevel(const PlayedLevel& level);
    // Before the active slot's progress is erased. Does not write the store.
    static void resetSaveFile();

    static void checkAchievements(const PlayedLevel& level);
    // Corner pieces, helium and the several-molecules pack of a level.
    static void checkSomeAchievements1(const LevelData& level);
    // Whether the atoms of a solved level form more than one molecule.
    static void checkSomeAchievements2(const rules::PuzzleState& state);
    // The map and the hydrogen solutions of the active slot.
    static void checkSomeAchievements3();
    static void incrementConnectedAtoms() { ++connectedAtomCount; }

    // The steps of the undo stack as letters "L", "U", "R", "D".
    static std::string getCompletionData(const std::vector<rules::HistorySnapshot>& undoStack);
    static nlohmann::json getNewUserData();
    // Throws platform::Error "UID not set" for an empty id.
    static void setUID(const std::optional<std::string>& id);

    // URL encoding of the text's UTF-8 bytes: letters, digits and ! ' ( ) * - . _
    // stay, every other byte becomes %XX.
    static std::string escape(std::string_view text);
    static std::string getTarget() { return "submit.php"; }
    static void magic(const nlohmann::json& record);
    static void magic(const nlohmann::json& record, const nlohmann::json& extra);

    // Reports an unexpected solve to us (without waiting for an answer) and
    // writes it to the debug console.
    static void alert(const std::string& message);
};
