// The registry's queries: groups, pack colours, completion and bonus levels.
#include "data/LevelData.h"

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

// Whether every non-zero cell of the campaign layout in rows [fromRow, toRow)
// names a completed level.
bool rowsCompleted(const CellGrid& layout, int fromRow, int toRow, const CompletionMarks* completed) {
    for (int y = fromRow < 0 ? 0 : fromRow; y < toRow && y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            const int n = layout.get(x, y);
            if (n != 0 && !LevelData::isCompleted(n, completed)) {
                return false;
            }
        }
    }
    return true;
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
    const auto it = completed->find(level->md5);
    return it != completed->end() && it->second != 0;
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
    const CellGrid& layout = *pack->layout;
    return rowsCompleted(layout, 0, layout.height() - pack->bonusLevelsHeight, context.completed);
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
