#pragma once

// A running game (loading screen, Main, virtual clock) with a level of the
// test's own as the current world, and keys to play it with.

#include <string>
#include <vector>

#include "shell/ShellTestSupport.h"
#include "data/CornerPoint.h"
#include "data/SaveData.h"
#include "platform/KeyboardEvent.h"
#include "puzzle/Atom.h"
#include "puzzle/History.h"
#include "puzzle/Level.h"
#include "puzzle/LevelInput.h"
#include "shell/MyInput.h"

namespace leveltest {

using net::reruveruz::FP;

// Key codes of the default bindings.
constexpr int LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, UNDO = 90, RESET = 82, SELECT = 32, EXIT = 27;

// The key of a move letter as the solver and the level tool write them.
inline int keyOf(char move) {
    switch (move) {
    case 'L': return LEFT;
    case 'U': return UP;
    case 'R': return RIGHT;
    default: return DOWN;
    }
}

// A level from a picture, one string per row (up to 10 rows of up to 10
// cells): '#' wall, '.' floor, 's' player switcher; letters are atoms,
// capitals played by the player: H/h hydrogen, O/o oxygen, N/n nitrogen,
// C/c carbon, P/p phosphorus, S/x sulphur (x is a free sulphur), E/e
// helium. Cells outside the picture are walls.
inline std::string levelString(const std::vector<std::string>& rows, std::vector<CornerPoint> splitters = {},
                               std::vector<CornerPoint> bonders = {}, std::vector<CornerPoint> rotators = {}) {
    LevelData level;
    level.tiles.emplace(10, 10);
    for (int y = 0; y < static_cast<int>(rows.size()) && y < 10; ++y) {
        for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(y)].size()) && x < 10; ++x) {
            int code = 0;
            switch (rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
            case '.': code = 5; break;
            case 's': code = 10; break;
            case 'h': code = 1; break;
            case 'o': code = 2; break;
            case 'n': code = 3; break;
            case 'c': code = 4; break;
            case 'H': code = 6; break;
            case 'O': code = 7; break;
            case 'N': code = 8; break;
            case 'C': code = 9; break;
            case 'p': code = 15; break;
            case 'P': code = 16; break;
            case 'x': code = 17; break;
            case 'S': code = 18; break;
            case 'e': code = 19; break;
            case 'E': code = 20; break;
            default: code = 0; break;
            }
            level.tiles->set(x, y, code);
        }
    }
    level.splitters = std::move(splitters);
    level.bonders = std::move(bonders);
    level.rotators = std::move(rotators);
    return level.toString();
}

inline std::shared_ptr<LevelData> levelData(const std::string& text) { return std::make_shared<LevelData>(text); }

class LevelTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MyInput::reset();
        LevelInput::reset();
        Level::levelJustCompleted = false;
        Level::makeResults = nullptr;
        Level::openEditor = nullptr;
        Level::editorLevel = nullptr;
        Level::autoPlayEnabled = false;
    }

    void TearDown() override {
        MyInput::reset();
        LevelInput::reset();
        Level::makeResults = nullptr;
        ShellTest::TearDown();
    }

    // The game with these levels as its pack (numbers 1, 2, ... with the
    // given names).
    Main& startWithPack(const std::vector<std::string>& levels, const std::vector<std::string>& names = {},
                        int width = 970, int height = 600) {
        std::string pack = shelltest::packText(levels);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string from = "Level " + std::to_string(i + 1) + "\t";
            pack.replace(pack.find(from), from.size(), names[i] + "\t");
        }
        writeAsset("levels/all.lvls", pack);
        // In a window of the stage's size (a desktop start is full screen).
        writeWindowedStore();
        Main& m = startGame({}, width, height);
        main = &m;
        advance(20);
        probeMyInput();
        return m;
    }

    // Whether the game's own update reads the directions (as it does once
    // Main calls MyInput::update); where it does not yet, the tests read
    // them before each update themselves.
    void probeMyInput() {
        mainRunsMyInput = true;
        press(RIGHT);
        update();
        mainRunsMyInput = MyInput::heldDirection == RIGHT;
        release(RIGHT);
        update();
        MyInput::reset();
    }

    // Makes the level the current world and runs the update that switches to it.
    Level& open(std::shared_ptr<Level> level) {
        FP::set_world(level);
        update();
        return *level;
    }

    Level& openNumber(int number) { return open(std::make_shared<Level>(nullptr, number)); }

    Level& current() {
        auto* level = dynamic_cast<Level*>(FP::get_world().get());
        if (!level) throw std::runtime_error("the current world is not a level");
        return *level;
    }

    // Exactly one update (and the render after it) on the virtual clock.
    void update(int count = 1) {
        for (int i = 0; i < count; ++i) {
            if (!mainRunsMyInput) MyInput::update();
            const int before = main->rendered;
            int guard = 0;
            while (main->rendered == before && guard++ < 100) advance(1);
        }
    }

    void press(int key) { stage->dispatchKey(platform::KeyboardEvent::KEY_DOWN, key, 0); }
    void release(int key) { stage->dispatchKey(platform::KeyboardEvent::KEY_UP, key, 0); }
    // A press seen by one update, released before the next.
    void tap(int key) {
        press(key);
        update();
        release(key);
    }
    // Taps a direction and waits until the step it starts has ended.
    void move(int key) {
        tap(key);
        update(14);
    }

    Atom& atomAt(Level& level, int column, int row) {
        for (const auto& a : level.atoms)
            if (a->x == column * 60 + 30 && a->y == row * 60 + 30) return *a;
        throw std::runtime_error("no atom at " + std::to_string(column) + "," + std::to_string(row));
    }

    Main* main = nullptr;
    bool mainRunsMyInput = false;
};

} // namespace leveltest
