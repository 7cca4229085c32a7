#pragma once

#include "shell/ShellTestSupport.h"

#include "platform/SharedObject.h"

#include "data/Md5.h"
#include "shell/Logger.h"
#include "shell/ReportRequest.h"
#include "shell/Secret.h"
#include "platform/URLLoader.h"
#include "rules/Direction.h"
#include "rules/LevelBoard.h"
#include "rules/Puzzle.h"

namespace loggertest {

using namespace shelltest;
using Calls = std::vector<std::string>;
using Ids = std::set<std::string>;

// A small molecule catalogue: hydrogen (with its shape), water, two
// hydrogens, helium, and a formula we mark as a mistake.
inline const char* SCIENCE = "H2: MOLECULE_HYDROGEN [HH]\nFACT_A\n\n"
                             "H2O: MOLECULE_WATER [HOH]\nFACT_B\n\n"
                             "H4: MOLECULE_HYDROGEN.MOLECULE_HYDROGEN\nFACT_C\n\n"
                             "He: MOLECULE_HELIUM\nFACT_D\n\n"
                             "O2: MOLECULE_ERROR_OXYGEN\nFACT_E\n";

// Tile codes.
constexpr int H = 1, O = 2, N = 3, HE = 19, PLAYER_H = 6;

// A level being played: its record and its rules.
struct Played {
    int id = 0;
    std::shared_ptr<LevelData> src;
    std::unique_ptr<rules::Puzzle> puzzle;
    std::string title;

    Logger::PlayedLevel view() const {
        return {id, *src, puzzle->state(), puzzle->history().undoStack(), title};
    }
};

// An active, running achievement platform that records every question and
// award; a store and a save slot of the test's own; reports collected
// instead of sent.
class LoggerTest : public ShellTest {
protected:
    std::shared_ptr<RecordingSteam> steam = std::make_shared<RecordingSteam>();
    std::vector<std::string> reports; // report addresses, in order

    void SetUp() override {
        ShellTest::SetUp();
        SteamAPI::setBinding(steam);
        stage = std::make_shared<platform::Stage>(970, 600);
        G::init(*stage);
        steam->calls.clear();
        G::saveData = std::make_shared<SaveData>();
        G::saveFiles = {G::saveData};
        ReportRequest::setSender([this](const std::string& url) { reports.push_back(url); });
        resetLogger();
        LevelData::loadScienceFactsFrom(SCIENCE);
        LevelData::levels = {nullptr};
    }

    void TearDown() override {
        ReportRequest::setSender(nullptr);
        resetLogger();
        LevelData::loadScienceFactsFrom("");
        ShellTest::TearDown();
    }

    static void resetLogger() {
        Logger::uid.reset();
        Logger::levelsTried.clear();
        Logger::levelsCompleted.clear();
        Logger::levelsTriedCount = Logger::levelsCompletedCount = Logger::connectedAtomCount = 0;
    }

    // Registers a level (number = its place in the list) in a pack.
    static int addLevel(const std::string& levelString, int group = 2) {
        auto data = std::make_shared<LevelData>(levelString);
        auto entry = std::make_shared<LevelDataLevel>();
        entry->name = "Level " + std::to_string(LevelData::levels.size());
        entry->data = data;
        entry->md5 = data->md5;
        entry->group = group;
        entry->atomCounts = data->atomCounts;
        entry->stringdata = levelString;
        LevelData::levels.push_back(entry);
        return static_cast<int>(LevelData::levels.size()) - 1;
    }

    // The campaign map: `rows` of level numbers, the last `bonusRows` of
    // them bonus rows. Packs 0 and 1 as the registry makes them, then the
    // given coloured packs.
    static void setMap(const std::vector<std::vector<int>>& rows, int bonusRows,
                       const std::vector<std::pair<std::string, std::vector<int>>>& packs = {}) {
        auto packOfPacks = std::make_shared<LevelDataLevelPack>();
        packOfPacks->name = "Unassigned levels";
        packOfPacks->levels = {1};
        auto layout = std::make_shared<LevelDataLevelPack>();
        layout->name = "Layout";
        const int height = static_cast<int>(rows.size());
        const int width = height ? static_cast<int>(rows[0].size()) : 0;
        layout->layout.emplace(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int n = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                layout->layout->set(x, y, n);
                if (n == 0) continue;
                layout->levels.push_back(n);
                if (y >= height - bonusRows) layout->bonusLevels.push_back(n);
            }
        }
        layout->bonusLevelsHeight = bonusRows;
        LevelData::levelPacks = {packOfPacks, layout};
        for (const auto& [name, levels] : packs) {
            auto pack = std::make_shared<LevelDataLevelPack>();
            pack->name = name;
            pack->levels = levels;
            LevelData::levelPacks.push_back(pack);
        }
    }

    static Played play(int id, const std::string& levelString, const std::string& moves = "") {
        Played p;
        p.id = id;
        p.src = std::make_shared<LevelData>(levelString);
        p.puzzle = std::make_unique<rules::Puzzle>(rules::LevelBoard::make(*p.src));
        p.title = id ? "Level " + std::to_string(id) : "Testing";
        for (char letter : moves) p.puzzle->step(rules::directionFromLetter(letter));
        return p;
    }

    static const std::string& md5Of(int n) { return LevelData::levels[static_cast<std::size_t>(n)]->md5; }

    // The achievements the platform holds.
    Ids granted() const { return steam->achieved; }

    // The message of a report address, decoded.
    static std::string messageOf(const std::string& url) {
        const std::size_t from = url.find("message=") + 8;
        const std::string encoded = url.substr(from, url.find("&hash=") - from);
        std::string out;
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            if (encoded[i] == '%' && i + 2 < encoded.size()) {
                out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += encoded[i];
            }
        }
        return out;
    }

    std::vector<std::string> reportMessages() const {
        std::vector<std::string> out;
        for (const std::string& url : reports) out.push_back(messageOf(url));
        return out;
    }
};

// Level strings used across the tests. Each is a floor-filled grid.
namespace levels {
// A player hydrogen two cells left of an O–H pair: one step right makes water.
inline std::string water() { return datatest::makeLevel({{{1, 1}, PLAYER_H}, {{3, 1}, O}, {{4, 1}, H}}); }
// Two hydrogens side by side: hydrogen from the start.
inline std::string hydrogen(int row = 1) { return datatest::makeLevel({{{1, row}, PLAYER_H}, {{2, row}, H}}); }
// Two separate hydrogen molecules.
inline std::string twoHydrogens() {
    return datatest::makeLevel({{{1, 1}, PLAYER_H}, {{2, 1}, H}, {{1, 5}, H}, {{2, 5}, H}});
}
// Helium and nothing else.
inline std::string heliumOnly() { return datatest::makeLevel({{{1, 1}, HE}, {{5, 5}, HE}}); }
} // namespace levels

} // namespace loggertest
