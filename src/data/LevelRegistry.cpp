// The registry's queries: groups, pack colours, completion and bonus levels.
#include "data/LevelData.h"

#include <algorithm>

#include "data/ColorHsv.h"

namespace {

constexpr std::uint32_t kAlpha = 0xFF000000;
constexpr std::uint32_t kNoPackColor = 0xFFB3B3B3;

const LevelDataLevelPack* campaignPack() {
    if (LevelData::levelPacks.size() < 2 || !LevelData::levelPacks[1]) {
        return nullptr;
    }
    return LevelData::levelPacks[1].get();
}

// Hands `visit` each level number standing in rows [fromRow, toRow) of the
// layout, in cell order, until it returns false; false if it did.
template <class Visit>
bool eachLevelIn(const CellGrid& layout, int fromRow, int toRow, Visit&& visit) {
    for (int y = std::max(fromRow, 0); y < toRow && y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            const int n = layout.get(x, y);
            if (n != 0 && !visit(n)) {
                return false;
            }
        }
    }
    return true;
}

// Whether every non-zero cell of the campaign layout in rows [fromRow, toRow)
// names a completed level.
bool rowsCompleted(const CellGrid& layout, int fromRow, int toRow, const CompletionMarks* completed) {
    return eachLevelIn(layout, fromRow, toRow, [completed](int n) { return LevelData::isCompleted(n, completed); });
}

// The map asks every frame whether the bonus levels show, and on a finished
// campaign the answer costs a look-up in the marks for every level of the
// main rows. The last answer is kept with what it was read from: the marks'
// stamp and, in cell order, the registry entry of every level standing in
// those rows. The answer only depends on which levels stand there, so a
// layout or a registry that changes them changes the entries. The entries are
// held, so no later record can take one's address while they are kept.
struct MainRowsMemo {
    std::uint64_t stamp = 0; // 0 while nothing is kept
    std::vector<std::shared_ptr<LevelDataLevel>> entries;
    bool answer = false;
};

const std::shared_ptr<LevelDataLevel>& entryOf(int n) {
    static const std::shared_ptr<LevelDataLevel> none;
    const auto index = static_cast<std::size_t>(n);
    return n > 0 && index < LevelData::levels.size() ? LevelData::levels[index] : none;
}

bool mainRowsCompleted(const CellGrid& layout, int toRow, const CompletionMarks& completed) {
    thread_local MainRowsMemo memo;
    std::size_t i = 0;
    const bool same = memo.stamp == completed.stamp() && eachLevelIn(layout, 0, toRow, [&i](int n) {
        return i < memo.entries.size() && memo.entries[i++] == entryOf(n);
    });
    if (same && i == memo.entries.size()) return memo.answer;

    memo = MainRowsMemo{completed.stamp(), {}, true};
    eachLevelIn(layout, 0, toRow, [&completed](int n) {
        memo.entries.push_back(entryOf(n));
        memo.answer = memo.answer && LevelData::isCompleted(n, &completed);
        return true;
    });
    return memo.answer;
}

} // namespace

const std::vector<std::string> LevelData::TMP_LEVEL_PACK_NAMES = {
    "Levelpacks", "Hydrogen", "Helium",  "Lithium",   "Beryllium", "Boron",     "Carbon",
    "Nitrogen",   "Oxygen",   "Fluorine", "Neon",     "Sodium",    "Magnesium", "Aluminium",
    "Silicon",    "Phosphorus", "Sulfur", "Chlorine", "Argon",
};

const LevelDataLevel* LevelData::levelRecord(int n) {
    if (n <= 0 || static_cast<std::size_t>(n) >= levels.size() || !levels[static_cast<std::size_t>(n)]) {
        return nullptr;
    }
    return levels[static_cast<std::size_t>(n)].get();
}

int LevelData::getGroup(int n) {
    const LevelDataLevel* level = levelRecord(n);
    return level ? level->group : 0;
}

std::uint32_t LevelData::getGroupColor1(int g) {
    if (g <= 0 || static_cast<std::size_t>(g) >= levelPacks.size() || !levelPacks[static_cast<std::size_t>(g)]) {
        return kNoPackColor;
    }
    return levelPacks[static_cast<std::size_t>(g)]->color1 | kAlpha;
}

std::uint32_t LevelData::getGroupColor2(int g) {
    if (g <= 0 || static_cast<std::size_t>(g) >= levelPacks.size() || !levelPacks[static_cast<std::size_t>(g)]) {
        return kNoPackColor;
    }
    return levelPacks[static_cast<std::size_t>(g)]->color2 | kAlpha;
}

bool LevelData::isCompleted(int n, const CompletionMarks* completed) {
    const LevelDataLevel* level = levelRecord(n);
    if (!level || !completed) {
        return false;
    }
    return completed->isCompleted(level->md5);
}

bool LevelData::bonusLevelsVisible(const MapContext& context) {
    if (context.expoMode || context.justEditor) {
        return false;
    }
    if (context.unlockall) {
        return true;
    }
    const LevelDataLevelPack* pack = campaignPack();
    if (!pack || !pack->layout) {
        return true;
    }
    static const CompletionMarks none; // no slot: nothing completed
    return mainRowsCompleted(*pack->layout, pack->layout->height() - pack->bonusLevelsHeight,
                             context.completed ? *context.completed : none);
}

bool LevelData::allBonusLevelsCompleted(const CompletionMarks* completed) {
    const LevelDataLevelPack* pack = campaignPack();
    if (!pack || !pack->layout) {
        return true;
    }
    const CellGrid& layout = *pack->layout;
    return rowsCompleted(layout, layout.height() - pack->bonusLevelsHeight, layout.height(), completed);
}

std::uint32_t LevelData::guessColor2(std::uint32_t color) {
    return ColorHsv::toRgb(ColorHsv::hue(color), ColorHsv::saturation(color) * 0.2, 1.0) | kAlpha;
}

std::uint32_t LevelData::darkenColor(std::uint32_t color) {
    return ColorHsv::toRgb(ColorHsv::hue(color), ColorHsv::saturation(color) * 1.1,
                           ColorHsv::value(color) * 0.85) |
           kAlpha;
}
