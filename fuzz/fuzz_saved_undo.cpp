// The saved undo stack comes back from the store file, which the player can
// edit: any JSON must either replay as a whole, leaving one recorded step
// per record, or be refused with the level back at its start.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "data/LevelData.h"
#include "puzzle/SavedUndoStack.h"
#include "rules/LevelBoard.h"
#include "rules/Puzzle.h"

namespace {

// Two hydrogens, an oxygen and a splitter in a small room.
const LevelData& level() {
    static const LevelData data = [] {
        LevelData d;
        d.tiles.emplace(10, 10);
        const char* rows[] = {"#######", "#H..o.#", "#..h..#", "#.....#", "#######"};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; rows[y][x]; ++x) {
                const char c = rows[y][x];
                d.tiles->set(x, y, c == '#' ? 0 : c == 'H' ? 6 : c == 'h' ? 1 : c == 'o' ? 2 : 5);
            }
        d.splitters = {{3, 2}};
        return d;
    }();
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json list = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size),
                                                      nullptr, false);
    if (list.is_discarded()) return 0;
    rules::Puzzle puzzle(rules::LevelBoard::make(level()));
    const rules::PuzzleState start = puzzle.state();
    if (SavedUndoStack::replay(puzzle, list, 60)) {
        if (puzzle.history().undoStack().size() != list.size()) __builtin_trap();
        // What replayed writes back as the same steps.
        nlohmann::json again = nlohmann::json::array();
        for (const auto& s : puzzle.history().undoStack()) again.push_back(SavedUndoStack::toData(s, 60));
        rules::Puzzle other(rules::LevelBoard::make(level()));
        if (!SavedUndoStack::replay(other, again, 60)) __builtin_trap();
    } else if (!puzzle.history().undoStack().empty() || puzzle.state().atoms.size() != start.atoms.size()) {
        __builtin_trap();
    }
    return 0;
}
