// Level-pack texts can be pasted by anyone: reading one must either succeed,
// refuse it (false) or throw LevelPackError, and every query of the map
// must then stay in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/LevelData.h"
#include "data/LevelPackError.h"
#include "data/UnlockTester.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        LevelData::assetFolder = "/nonexistent";
        return true;
    }();
    (void)prepared;

    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        if (!LevelData::readLevelPack(text)) {
            return 0;
        }
    } catch (const LevelPackError&) {
        return 0;
    }

    CompletionMarks marks;
    for (std::size_t n = 1; n < LevelData::levels.size(); n += 2) {
        marks[LevelData::levels[n]->md5] = 1;
    }
    MapContext context;
    context.completed = &marks;
    context.levelJustCompleted = true;
    context.cursorCell = std::pair<double, double>{1, 0};
    const LevelDataLevelPack& campaign = *LevelData::levelPacks.at(LevelData::levelPacks.size() > 1 ? 1 : 0);
    const int width = campaign.layout ? campaign.layout->width() : 0;
    const int height = campaign.layout ? campaign.layout->height() : 0;
    for (int y = -1; y <= height && y < 40; ++y) {
        for (int x = -1; x <= width && x < 40; ++x) {
            UnlockTester::testUnlocked(x, y, context);
        }
    }
    for (std::size_t g = 0; g <= LevelData::levelPacks.size(); ++g) {
        LevelData::getGroupColor1(static_cast<int>(g));
    }
    for (std::size_t n = 0; n <= LevelData::levels.size(); ++n) {
        LevelData::getFactData(static_cast<int>(n));
        LevelData::isMultipleMolecules(static_cast<int>(n));
    }
    LevelData::bonusLevelsVisible(context);
    LevelData::allBonusLevelsCompleted(&marks);

    // The writer must cope with whatever the reader accepted, and its text
    // must be safe to read again.
    const std::string written = LevelData::writeLevelPack();
    try {
        LevelData::readLevelPack(written);
    } catch (const LevelPackError&) {
    }
    return 0;
}
