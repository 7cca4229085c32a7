/*
 * Records what playing a level changes: progress in the save slot, molecules, hydrogen solutions,
 * achievements and trade-show counts. completedLevel() is the main path: it marks the slot, names
 * the molecule, commits the save and then checks achievements, some of which are worked out from
 * the slot just changed. initCheckAchievements() repeats the checks that saved progress alone can
 * answer, so the level registry has to be loaded before it runs. Progress is reached through
 * G::saveData and the remaining stored fields through store(); both can be null.
 */
#include "shell/Logger.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "shell/ReportRequest.h"
#include "engine/FP.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/SharedObject.h"
#include "rules/Direction.h"
#include "rules/HistorySnapshot.h"
#include "rules/MoleculeChecker.h"
#include "rules/PuzzleState.h"
#include "rules/Rules.h"
#include "shell/G.h"
#include "shell/Settings.h"
#include "shell/Trace.h"

using nlohmann::json;

namespace {

constexpr int SIGIL_HYDROGEN_LEVELS = 13;
constexpr const char* MULTIPLE_MOLECULES_PACK = "Multiple molecules";

// An editor test play: a level outside the registry that no launch
// parameter brought in. Statistics leave it alone.
bool editorTestPlay(const Logger::PlayedLevel& level) { return level.id == 0 && !G::linkedLevel; }

// The pack at index 1 is taken as the campaign. With fewer than two packs, or an empty entry
// there, the result is null, so callers test it first.
const LevelDataLevelPack* campaignPack() {
    if (LevelData::levelPacks.size() < 2) return nullptr;
    return LevelData::levelPacks[1].get();
}

bool isBonusLevel(int id) {
    const LevelDataLevelPack* pack = campaignPack();
    return pack && std::find(pack->bonusLevels.begin(), pack->bonusLevels.end(), id) != pack->bonusLevels.end();
}

// The map queries answer "all done" for a map they cannot see (a run that
// read no level pack, such as the editor), which must not grant anything.
bool campaignMapLoaded() {
    const LevelDataLevelPack* pack = campaignPack();
    return pack && pack->layout && pack->layout->width() > 0 && pack->layout->height() > 0;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Null while G::so is not set, so callers test the pointer before they touch a field.
json* store() { return G::so ? &G::so->data : nullptr; }

// A trade-show counter of the store: created at 0 where it is absent, false,
// or not a number (a hand-edited store must not stop the count).
void addToCounter(json& data, const char* key, int amount) {
    if (!data.contains(key) || !data[key].is_number()) data[key] = 0;
    // An integer counter stays an integer, 4 plus 3 giving 7, while a stored 4.5 stays a
    // floating-point number and becomes 7.5.
    if (data[key].is_number_float())
        data[key] = data[key].get<double>() + amount;
    else
        data[key] = data[key].get<std::int64_t>() + amount;
}

} // namespace

void Logger::init() {
    if (json* data = store()) {
        // contains() is asked first because operator[] would add the absent key to the object. A
        // queue that already holds something is kept.
        if (!data->contains("logQueue") || (*data)["logQueue"].is_null() || (*data)["logQueue"] == false)
            (*data)["logQueue"] = json::array();
    }
    if (G::devMode) return;
    if (G::saveData && G::saveData->uid && !G::saveData->uid->empty()) {
        uid = G::saveData->uid;
    } else {
        magic(getNewUserData());
    }
}

// Saved progress holds identities, not level numbers, so each mark is matched with the registry by
// md5; a mark without a matching level grants nothing in the loop. checkSomeAchievements2() is
// left out because it needs the atoms as they were solved, and the marks do not hold them.
void Logger::initCheckAchievements() {
    if (!G::saveData) return;
    for (const auto& [identity, mark] : G::saveData->completed) {
        if (mark == 0) continue; // a mark of "not completed" grants nothing
        for (const auto& level : LevelData::levels) {
            if (level && level->data && level->md5 == identity) checkSomeAchievements1(*level->data);
        }
    }
    checkSomeAchievements3();
}

void Logger::startedLevel(const PlayedLevel& level) {
    if (editorTestPlay(level)) return;
    // insert().second is true just for an identity new to the set, so starting the same level
    // twice counts once.
    if (G::expoMode && levelsTried.insert(level.src.md5).second) ++levelsTriedCount;
    if (!G::devMode) magic(json{{"started", level.src.md5}});
}

void Logger::resetLevel(const PlayedLevel& level) {
    if (editorTestPlay(level) || G::devMode) return;
    magic(json{{"reset", level.src.md5}});
}

Logger::Completion Logger::completedLevel(const PlayedLevel& level) {
    Completion outcome;
    // A level outside the registry has no place on the map to mark.
    if (level.id == 0 || !G::saveData) return outcome;
    outcome.recorded = true;
    SaveData& slot = *G::saveData;
    const std::string& identity = level.src.md5;
    const std::string moves = getCompletionData(level.undoStack);
    const std::string prefix = std::string(VERSION) + " " + level.title;

    slot.completed.markCompleted(identity);
    // Set after a solve with touch input and swipes off, the same setting under which
    // MyInput::update() calls tapPath.
    if (G::touchInput && !Settings::flag("useSwipes")) slot.hideTapRegions = true;

    const rules::MoleculeTables tables = rules::MoleculeTables::registry();
    // Bonus levels skip the naming, so they neither add to the molecule list nor raise an alert
    // about an unnamed result. The hydrogen test further down still covers them.
    if (!isBonusLevel(level.id)) {
        const rules::MoleculeChecker::Choice choice =
            rules::MoleculeChecker::choose(level.state, level.src.atomCounts, tables);
        if (!choice.name) {
            alert(prefix + " " + choice.error + " " + moves + " " + level.src.toString());
        } else {
            if (!slot.molecules) slot.molecules.emplace();
            const std::string& molecule = *choice.name;
            // rfind() from position 0 can match only at the start, which makes this a prefix test.
            // An error name is reported but kept out of the list; any other name is added once.
            if (molecule.rfind("MOLECULE_ERROR", 0) == 0) {
                alert(prefix + " made " + molecule + " " + moves);
            } else if (!contains(*slot.molecules, molecule)) {
                slot.molecules->push_back(molecule);
            }
        }
    }

    if (rules::MoleculeChecker::check("MOLECULE_HYDROGEN", level.state, tables)) {
        outcome.madeHydrogen = true;
        // Adds the identity if it is absent, so the size reported below already includes this
        // level. The mark keeps a second hydrogen solve of the same level from raising the alert
        // again.
        bool& mark = slot.hydrogen[identity];
        if (!mark) {
            mark = true;
            if (!contains(LevelData::hydrogenLevels, identity))
                alert(prefix + " made hydrogen " + std::to_string(slot.hydrogen.size()));
        }
    }

    // Both fields change before commitSave(), so the commit already finds the level list as the
    // screen and no undo stack.
    if (json* data = store()) {
        (*data)["currentScreen"] = "levelselect";
        (*data)["savedUndoStack"] = nullptr;
    }
    G::commitSave();

    if (G::expoMode && levelsCompleted.insert(identity).second) ++levelsCompletedCount;

    // Has to follow the marks above: checkSomeAchievements3() reads slot.completed and counts
    // slot.hydrogen, so an earlier call would miss this solve.
    checkAchievements(level);

    if (!G::devMode)
        magic(json{{"done", identity}, {"data", moves}, {"moves", static_cast<int>(level.undoStack.size())}});
    return outcome;
}

void Logger::resetSaveFile() {
    // A slot without completed levels does not count as a player: the tried levels are dropped
    // without reaching the totals.
    if (!G::saveData || G::saveData->completed.empty()) {
        if (G::expoMode) {
            levelsTried.clear();
            levelsTriedCount = 0;
        }
        return;
    }
    if (G::expoMode) {
        // The totals take the counts before these are cleared for the next visitor: 5 levels tried
        // and 2 solved add 5, 2 and one player.
        if (json* data = store()) {
            addToCounter(*data, "totalLevelsTried", levelsTriedCount);
            addToCounter(*data, "totalLevelsCompleted", levelsCompletedCount);
            addToCounter(*data, "totalPlayers", 1);
        }
        levelsTried.clear();
        levelsCompleted.clear();
        levelsTriedCount = 0;
        levelsCompletedCount = 0;
    }
    if (G::devMode) return;
    if (G::expoMode)
        magic(json{{"newuser", 1}, {"platform", "expoMode"}});
    else
        magic(json{{"newuser", 1}, {"platform", "reset"}, {"ref", uid ? json(*uid) : json(nullptr)}});
}

void Logger::checkAchievements(const PlayedLevel& level) {
    checkSomeAchievements1(level.src);
    checkSomeAchievements2(level.state);
    checkSomeAchievements3();
}

void Logger::checkSomeAchievements1(const LevelData& level) {
    if (!level.splitters.empty()) G::achieveAchievement("SPLITTER_LEVEL");
    if (!level.bonders.empty()) G::achieveAchievement("BONDER_LEVEL");
    if (!level.rotators.empty()) G::achieveAchievement("TURNER_LEVEL");
    // The search respects case and position does not matter: a formula containing "He" matches,
    // while "H2O" does not.
    if (level.atomCounts.find("He") != std::string::npos) G::achieveAchievement("HELIUM_LEVEL");

    // The rest of the method serves this one achievement, so the search through the packs is
    // skipped once it is granted.
    if (G::hasAchievement("MULTIPLE_LEVEL")) return;
    for (const auto& pack : LevelData::levelPacks) {
        if (!pack || pack->name != MULTIPLE_MOLECULES_PACK) continue;
        for (int n : pack->levels) {
            // Number 0 stands for a level outside the registry, and a number past the end has no
            // entry; both are passed over before the index is used.
            if (n <= 0 || static_cast<std::size_t>(n) >= LevelData::levels.size()) continue;
            const auto& entry = LevelData::levels[static_cast<std::size_t>(n)];
            if (entry && entry->md5 == level.md5) {
                G::achieveAchievement("MULTIPLE_LEVEL");
                break;
            }
        }
    }
}

// Compares the atoms reached from one bonding atom, plus those that cannot bond, with the total.
// Two separate H2 give 2 of 4, so the achievement is granted; one H2 beside a helium gives 1 + 2 =
// 3 of 3, so it is not. Any bonding atom serves as the start, and the loop keeps the last one.
void Logger::checkSomeAchievements2(const rules::PuzzleState& state) {
    connectedAtomCount = 0;
    if (G::hasAchievement("MULTIPLE_LEVEL")) return;
    int start = -1;
    for (std::uint8_t id : state.order) {
        if (state.atom(id).maxBonds == 0)
            incrementConnectedAtoms();
        else
            start = id;
    }
    // A level of helium alone has no atom to start the walk from. Its atoms
    // are all counted already, so it never counts as several molecules.
    if (start >= 0) {
        std::vector<int> molecule;
        rules::Rules::recurse(state, start, molecule);
        for (std::size_t i = 0; i < molecule.size(); ++i) incrementConnectedAtoms();
    }
    if (connectedAtomCount < state.atomCount()) G::achieveAchievement("MULTIPLE_LEVEL");
}

void Logger::checkSomeAchievements3() {
    if (!G::saveData) return;
    const SaveData& slot = *G::saveData;
    if (campaignMapLoaded()) {
        if (!G::hasAchievement("ALL_LEVELS")) {
            // Opening every level by choice is no achievement: only solves count.
            MapContext context;
            context.completed = &slot.completed;
            context.unlockall = false;
            context.expoMode = G::expoMode;
            context.justEditor = G::justEditor;
            if (LevelData::bonusLevelsVisible(context)) G::achieveAchievement("ALL_LEVELS");
        }
        if (!G::hasAchievement("BONUS_LEVELS") && LevelData::allBonusLevelsCompleted(&slot.completed))
            G::achieveAchievement("BONUS_LEVELS");
    }
    // A level has one entry however often it is solved with hydrogen, so 13 different levels are
    // needed.
    if (!G::hasAchievement("SIGIL") && static_cast<int>(slot.hydrogen.size()) >= SIGIL_HYDROGEN_LEVELS)
        G::achieveAchievement("SIGIL");
}

// A step whose direction has no letter is left out, so the text can be shorter than the stack,
// whose size completedLevel() records separately.
std::string Logger::getCompletionData(const std::vector<rules::HistorySnapshot>& undoStack) {
    std::string letters;
    letters.reserve(undoStack.size());
    for (const rules::HistorySnapshot& step : undoStack) {
        const char letter = rules::directionLetter(step.direction);
        if (letter != '?') letters += letter;
    }
    return letters;
}

// The device flags are asked before the launch address, so a device is named by its platform
// whatever the address says. Comparing four characters lets "http" cover "https" too, and substr()
// on a shorter address just gives what there is.
json Logger::getNewUserData() {
    const std::string address = platform::Application::launchUrl();
    const std::string prefix = address.substr(0, 4);
    const std::string systemText; // this build knows no operating-system text
    std::string platformText;
    std::string ref;
    if (G::isIOS) {
        platformText = "iOS";
        ref = systemText;
    } else if (G::isAndroid) {
        platformText = "Android";
    } else if (G::isPlaybook) {
        platformText = "Playbook";
    } else if (prefix == "http") {
        platformText = "web";
        ref = address;
    } else if (prefix == "file") {
        platformText = "local";
    } else {
        platformText = "unknown";
        const std::string name = platform::Application::platformName();
        ref = "OpenFL" + (name.empty() ? std::string() : " " + name) + " -- " + systemText;
    }
    return json{{"platform", platformText}, {"newuser", 1}, {"ref", ref}};
}

// The check comes first, so a refused id leaves uid and slot untouched. An accepted one is put
// into the slot before the commit, and init() takes it from there.
void Logger::setUID(const std::optional<std::string>& id) {
    if (!id || id->empty()) throw platform::Error("UID not set");
    uid = id;
    if (G::saveData) G::saveData->uid = id;
    G::commitSave();
}

std::string Logger::escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Read as unsigned because a negative char would give a negative index into HEX. A space
        // is 0x20 and becomes "%20"; the bytes C3 A9 of "é" become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '!' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '-' || c == '.' ||
                           c == '_';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

void Logger::alert(const std::string& message) {
    ReportRequest::send(ReportRequest::address(message));
    net::reruveruz::FP::log({net::reruveruz::Dynamic(message)});
    Trace::line("Logger.alert", message);
}

// The statistics records are built but never sent.
void Logger::magic(const nlohmann::json&) {}
void Logger::magic(const nlohmann::json&, const nlohmann::json&) {}
