// Reading the level-pack text into the registry.
#include <algorithm>
#include <utility>

#include "data/LevelData.h"
#include "data/LevelPackError.h"
#include "data/LevelText.h"

namespace {

// The grid for a pack whose text gives no layout: 20 columns by 7 rows, so room for 140 entries.
constexpr int kDefaultLayoutWidth = 20;
constexpr int kDefaultLayoutHeight = 7;
constexpr std::uint32_t kNeutralColor = 0xB3B3B3;
// Door coordinates only ever name cells near the grid; clamping keeps the
// neighbour arithmetic of absurd numbers from overflowing.
constexpr int kDoorCoordinateLimit = 1000000;

// Registries start with an empty level 0 and the pack of packs.
void ensureRegistryBase() {
    // Does nothing once both entries exist, so each reader can call it first and then use
    // levelPacks[0] without a check.
    if (LevelData::levels.empty()) {
        LevelData::levels.push_back(std::make_shared<LevelDataLevel>());
    }
    if (LevelData::levelPacks.empty()) {
        LevelData::levelPacks.push_back(std::make_shared<LevelDataLevelPack>());
    }
}

// Answers for the registry as it stands at the call, so levels must be read before the layouts and
// groups that refer to them. Number 0 is refused because record 0 is only a filler.
bool namesLevel(int n) {
    return n > 0 && static_cast<std::size_t>(n) < LevelData::levels.size();
}

// A missing section stays distinct from an empty one: readLayout builds its default grid only for
// a missing section.
std::optional<std::string> sectionAt(const std::vector<std::string>& sections, std::size_t i) {
    if (i < sections.size()) {
        return sections[i];
    }
    return std::nullopt;
}

// Undoes a split on line breaks from line `from` on. A start past the last line gives an empty
// string.
std::string joinLines(const std::vector<std::string>& lines, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (i > from) {
            out += '\n';
        }
        out += lines[i];
    }
    return out;
}

// Each entry is "x,y,orientation" and names the cell on the far side of the door. "5,3,v" runs
// from (4,3) to (5,3); with an orientation other than "x" or "v" the same numbers run from (5,2)
// to (5,3).
void readDoors(LevelDataLevelPack& pack, const std::string& line) {
    for (const std::string& entry : LevelText::split(line, ";")) {
        const std::vector<std::string> parts = LevelText::split(entry, ",");
        const int x = std::clamp(LevelText::parseIntOr0(parts[0]), -kDoorCoordinateLimit, kDoorCoordinateLimit);
        const int y = parts.size() > 1
                          ? std::clamp(LevelText::parseIntOr0(parts[1]), -kDoorCoordinateLimit, kDoorCoordinateLimit)
                          : 0;
        const std::string orientation = parts.size() > 2 ? parts[2] : "";
        const bool acrossColumns = orientation == "x" || orientation == "v";
        auto door = std::make_shared<LevelDataDoorInfo>();
        door->ix1 = acrossColumns ? x - 1 : x;
        door->iy1 = acrossColumns ? y : y - 1;
        door->ix2 = x;
        door->iy2 = y;
        // Both keys get the same pointer, so the swap in makeDoorsOneWay shows from either side
        // without touching the keys.
        pack.doors.set(doorKey(door->ix1, door->iy1, door->ix2, door->iy2), door);
        pack.doors.set(doorKey(door->ix2, door->iy2, door->ix1, door->iy1), door);
        pack.hasDoors = true;
    }
}

// The three registry containers refer to each other by number, so they are set aside and put back
// together.
struct SavedRegistry {
    std::vector<std::shared_ptr<LevelDataLevel>> levels;
    std::vector<std::shared_ptr<LevelDataLevelPack>> levelPacks;
    OrderedMap<std::string, int> levelLookup;
};

// Empties the registry and hands its content to the caller. The clears matter because a moved-from
// container is only guaranteed to be valid, not empty.
SavedRegistry takeRegistry() {
    SavedRegistry saved{std::move(LevelData::levels), std::move(LevelData::levelPacks),
                        std::move(LevelData::levelLookup)};
    LevelData::levels.clear();
    LevelData::levelPacks.clear();
    LevelData::levelLookup.clear();
    return saved;
}

// Moves the content out of `saved`, so a saved registry can be put back only once.
void restoreRegistry(SavedRegistry& saved) {
    LevelData::levels = std::move(saved.levels);
    LevelData::levelPacks = std::move(saved.levelPacks);
    LevelData::levelLookup = std::move(saved.levelLookup);
}

// Section 1 holds the levels, section 2 the map and section 3 onwards the groups. The map must
// come before the groups: it appends pack 1, so that section 3 lands at index 2, the number passed
// to readLevelGroup.
void readVersion3(const std::vector<std::string>& sections) {
    LevelData::readLevels(sectionAt(sections, 1).value_or(""), false);
    LevelData::readLayout(1, sectionAt(sections, 2), {}, true);
    auto& packs = LevelData::levelPacks;
    packs[0]->name = "Unassigned levels";
    packs[1]->name = "Layout";
    for (const int i : {0, 1}) {
        packs[static_cast<std::size_t>(i)]->color1 = kNeutralColor;
        packs[static_cast<std::size_t>(i)]->color2 = kNeutralColor;
    }
    for (std::size_t i = 3; i < sections.size(); ++i) {
        LevelData::readLevelGroup(static_cast<int>(i) - 1, sections[i]);
    }
}

// From section 2 on, each section is a pack: its first line is the name, the rest a layout.
// Section 2 fills the existing pack 0, and section 3 appends pack 1.
void readVersion2(const std::vector<std::string>& sections) {
    LevelData::readLevels(sectionAt(sections, 1).value_or(""), false);
    for (std::size_t i = 2; i < sections.size(); ++i) {
        const std::vector<std::string> lines = LevelText::split(sections[i], "\n");
        const int index = static_cast<int>(i) - 2;
        LevelData::readLayout(index, joinLines(lines, 1), {}, true);
        LevelData::levelPacks[static_cast<std::size_t>(index)]->name = lines[0];
    }
    LevelData::createDefaultLevelPacks();
}

void readVersion1(const std::vector<std::string>& sections) {
    // The levels stand after the layout in this format but are read first, or each number in the
    // layout would name no level and be blanked.
    LevelData::readLevels(sectionAt(sections, 2).value_or(""), false);
    LevelData::readLayout(1, sectionAt(sections, 1), {}, true);
    LevelDataLevelPack& pack0 = *LevelData::levelPacks[0];
    pack0.layout.emplace(18, 4);
    // Cells of pack 0 hold pack numbers, so this 1 stands for pack 1, the map just read.
    pack0.layout->set(0, 0, 1);
    pack0.doors.clear();
    pack0.startLevel = 1;
    LevelData::createDefaultLevelPacks();
}

// A text without a header: every section is a list of levels and a pack.
void readLevelLists(const std::vector<std::string>& sections) {
    for (const std::string& section : sections) {
        // A section that yields nothing adds no pack, so pack numbers can fall behind section
        // numbers.
        LevelData::readLevels(section, true);
    }
    // Taken before the default packs are added, so only pack 0 and the packs read from the text
    // get a name and grid here.
    const std::size_t packCount = LevelData::levelPacks.size();
    for (std::size_t i = 0; i < packCount; ++i) {
        LevelDataLevelPack& pack = *LevelData::levelPacks[i];
        pack.name = i < LevelData::TMP_LEVEL_PACK_NAMES.size() ? LevelData::TMP_LEVEL_PACK_NAMES[i] : "";
        const std::vector<int> list = pack.levels;
        LevelData::readLayout(static_cast<int>(i), std::nullopt, list, false);
    }
    LevelData::createDefaultLevelPacks();
}

} // namespace

bool LevelData::readLevelPack(std::string_view text) {
    const std::string normalised = LevelText::normalise(text);
    // Checked before the registry is taken, so a refused text leaves it untouched.
    if (normalised.find('\n') == std::string::npos) {
        return false;
    }
    const std::vector<std::string> sections = LevelText::splitSections(normalised);

    // The readers append to the static registry, so it has to be empty for numbering to start at 1
    // and for old levels not to be matched as duplicates.
    SavedRegistry saved = takeRegistry();
    try {
        ensureRegistryBase();
        // The whole first section is compared, so a header sharing its section with other lines is
        // read as a level list.
        const std::string& header = sections[0];
        if (header == "LEVELPACK VERSION 3") {
            readVersion3(sections);
        } else if (header == "LEVELPACK VERSION 2") {
            readVersion2(sections);
        } else if (header == "LEVELPACK VERSION 1") {
            readVersion1(sections);
        } else {
            readLevelLists(sections);
        }
        if (levelPacks.size() > 1) {
            // Compares level groups, so it has to follow the version readers, which assign them.
            makeDoorsOneWay();
        }
        // Only the filler record 0 is there: the text held no level.
        if (levels.size() <= 1) {
            restoreRegistry(saved);
            return false;
        }
        // Runs inside the try because it works on the new levels; if it throws, the old registry
        // still comes back.
        loadScienceFacts();
    } catch (...) {
        // Whatever stopped the read, the game keeps the registry it had.
        restoreRegistry(saved);
        throw;
    }
    return true;
}

// Each line is a name, a separator and a level string. A string is looked up twice, first as
// written and then re-encoded; a match on either goes to mergeExistingLevel, and only a new level
// gets a number.
std::optional<std::vector<int>> LevelData::readLevels(std::string_view section, bool makePack) {
    ensureRegistryBase();
    std::vector<int> list;
    for (const std::string& line : LevelText::split(section, "\n")) {
        if (line.empty()) {
            continue;
        }
        // The last tab wins, then the last space, so a name may itself contain spaces. A line with
        // neither is all level string, without a name.
        std::size_t split = line.rfind('\t');
        if (split == std::string::npos) {
            split = line.rfind(' ');
        }
        std::optional<std::string> name;
        std::string levelString;
        if (split == std::string::npos) {
            levelString = LevelText::trim(line);
        } else {
            name = LevelText::trim(std::string_view(line).substr(0, split));
            levelString = LevelText::trim(std::string_view(line).substr(split + 1));
        }
        if (levelString.empty()) {
            continue;
        }

        // Keys are re-encoded strings, so text already in that form is matched here without being
        // parsed.
        if (const int* known = levelLookup.find(levelString); known && *known != 0) {
            mergeExistingLevel(levelString, name, list);
            continue;
        }
        auto data = std::make_shared<LevelData>();
        try {
            // A failure leaves the function before a pack is made, while levels already registered
            // from this section keep their numbers.
            data->fromString(levelString);
        } catch (const LevelStringError&) {
            // An unreadable level ends its section; the levels before it stay.
            return std::nullopt;
        }
        // Links, padding and other compressions of one level meet here.
        const std::string key = data->toString();
        if (const int* known = levelLookup.find(key); known && *known != 0) {
            mergeExistingLevel(key, name, list);
            continue;
        }
        auto level = std::make_shared<LevelDataLevel>();
        // A level without a name is shown by the first five characters of its identity.
        level->name = name && !name->empty() ? *name : data->md5.substr(0, 5);
        level->md5 = data->md5;
        level->atomCounts = data->atomCounts;
        level->stringdata = levelString;
        // Moved last, because the lines above still read through `data`.
        level->data = std::move(data);
        // The size before the push is the index the level is about to get, which keeps number and
        // index equal.
        const int number = static_cast<int>(levels.size());
        levels.push_back(std::move(level));
        list.push_back(number);
        levelLookup.set(key, number);
    }

    // Repeats of known levels count too, since merging puts their numbers in the list.
    if (list.empty()) {
        return std::nullopt;
    }
    if (makePack) {
        // Pack 0 lists pack numbers, and the current size is the index of the pack pushed below.
        // With only pack 0 present that is 1.
        levelPacks[0]->levels.push_back(static_cast<int>(levelPacks.size()));
        auto pack = std::make_shared<LevelDataLevelPack>();
        pack->levels = list;
        levelPacks.push_back(std::move(pack));
    }
    return list;
}

void LevelData::appendLevels(std::string_view text) {
    // The result is dropped, so an unreadable level is not reported. New levels stay in group 0.
    readLevels(text, false);
}

// `key` has to be a key of levelLookup. The number joins the list even when the name adds nothing.
void LevelData::mergeExistingLevel(const std::string& key, const std::optional<std::string>& name,
                                   std::vector<int>& list) {
    const int* number = levelLookup.find(key);
    if (!number || !namesLevel(*number)) {
        return;
    }
    list.push_back(*number);
    // An empty name adds nothing: the writer writes unnamed levels with an
    // empty name, and a repeat of one must not grow a " | " on every save.
    if (!name || name->empty()) {
        return;
    }
    LevelDataLevel& level = *levels[static_cast<std::size_t>(*number)];
    std::vector<std::string> parts = LevelText::split(level.name, " | ");
    // Names are compared without regard to ASCII case: a level called "Ring" ignores "ring", while
    // "Loop" makes it "Ring | Loop".
    const std::string wanted = LevelText::toLowerAscii(*name);
    for (const std::string& part : parts) {
        if (LevelText::toLowerAscii(part) == wanted) {
            return;
        }
    }
    parts.push_back(*name);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        joined += (i > 0 ? " | " : "") + parts[i];
    }
    level.name = joined;
}

// Builds the grid from a section, or from `list` when there is none, then stores it in pack
// `index`. A section is a tab-separated size line (width, height, start level, bonus rows), then
// one line per row, then an optional door line.
CellGrid LevelData::readLayout(int index, const std::optional<std::string>& section, const std::vector<int>& list,
                               bool makePack) {
    ensureRegistryBase();
    if (index < 0) {
        index = 0;
    }
    CellGrid grid;
    int startLevel = 0;
    int bonusRows = 0;
    std::vector<int> layoutLevels;
    std::vector<int> bonusLevels;
    std::optional<std::string> doorLine;

    if (!section) {
        grid = CellGrid(kDefaultLayoutWidth, kDefaultLayoutHeight);
        // Fills row by row: entry 25 goes to column 5 of row 1. Entries past the 140th get no
        // cell.
        for (std::size_t i = 0; i < list.size() && i < kDefaultLayoutWidth * kDefaultLayoutHeight; ++i) {
            grid.set(static_cast<int>(i % kDefaultLayoutWidth), static_cast<int>(i / kDefaultLayoutWidth), list[i]);
        }
        startLevel = list.empty() ? 0 : list[0];
        layoutLevels = list;
    } else {
        const std::vector<std::string> lines = LevelText::split(*section, "\n");
        const std::vector<std::string> size = LevelText::split(lines[0], "\t");
        // Fields absent from the size line count as 0, so a short line means no start level and no
        // bonus rows.
        const auto sizeValue = [&size](std::size_t i) {
            return i < size.size() ? LevelText::parseIntOr0(size[i]) : 0;
        };
        const int width = sizeValue(0);
        const int height = sizeValue(1);
        // Has to come before the grid is built, since these numbers decide its size.
        if (width < 0 || height < 0 || width > MAX_LAYOUT_SIDE || height > MAX_LAYOUT_SIDE) {
            throw LevelPackError("the layout size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is out of range (each side 0 to " + std::to_string(MAX_LAYOUT_SIDE) + ")");
        }
        startLevel = sizeValue(2);
        bonusRows = sizeValue(3);
        // A start level that names no level falls back to the first of the grid.
        if (!namesLevel(startLevel)) {
            startLevel = 0;
        }
        grid = CellGrid(width, height);
        for (int y = 0; y < height && static_cast<std::size_t>(y) + 1 < lines.size(); ++y) {
            const std::vector<std::string> cells = LevelText::split(lines[static_cast<std::size_t>(y) + 1], "\t");
            for (int x = 0; x < width && static_cast<std::size_t>(x) < cells.size(); ++x) {
                int n = LevelText::parseIntOr0(cells[static_cast<std::size_t>(x)]);
                // A number that names no level is an empty cell: the map
                // must never meet a button for a level that does not exist.
                if (!namesLevel(n)) {
                    n = 0;
                }
                grid.set(x, y, n);
                if (n == 0) {
                    continue;
                }
                layoutLevels.push_back(n);
                // With height 7 and 2 bonus rows, rows 5 and 6 count as bonus.
                if (y >= height - bonusRows) {
                    bonusLevels.push_back(n);
                }
                if (startLevel == 0) {
                    startLevel = n;
                }
            }
        }
        // The door line is found by the declared height, not by its content.
        if (static_cast<std::size_t>(height) + 1 < lines.size()) {
            doorLine = lines[static_cast<std::size_t>(height) + 1];
        }
    }

    // Pack 0 already exists and is never appended. For other packs the push assumes `index` is the
    // next free number, which holds as the version readers go in order.
    if (makePack && index != 0) {
        levelPacks[0]->levels.push_back(index);
        auto pack = std::make_shared<LevelDataLevelPack>();
        pack->levels = layoutLevels;
        levelPacks.push_back(std::move(pack));
    }
    if (index == 0) {
        startLevel = 1;
    }
    // Fills up to `index` with empty packs, so the access below stays in range.
    while (levelPacks.size() <= static_cast<std::size_t>(index)) {
        levelPacks.push_back(std::make_shared<LevelDataLevelPack>());
    }
    // Name, colours and level list are left alone, so readLevelLists can set the name before
    // calling this.
    LevelDataLevelPack& pack = *levelPacks[static_cast<std::size_t>(index)];
    pack.layout = grid;
    pack.startLevel = startLevel;
    pack.bonusLevelsHeight = bonusRows;
    pack.bonusLevels = bonusLevels;
    pack.doors.clear();
    if (doorLine) {
        readDoors(pack, *doorLine);
    }
    return grid;
}

void LevelData::readLevelGroup(int index, std::string_view section) {
    ensureRegistryBase();
    const std::vector<std::string> lines = LevelText::split(section, "\n");
    auto pack = std::make_shared<LevelDataLevelPack>();
    pack->name = lines[0];
    if (lines.size() > 1) {
        const std::vector<std::string> colors = LevelText::split(lines[1], "\t");
        pack->color1 = decodeColor(colors[0]);
        pack->color2 = colors.size() > 1 ? decodeColor(colors[1]) : 0;
    }
    if (lines.size() > 2) {
        for (const std::string& number : LevelText::split(lines[2], ",")) {
            const int n = LevelText::parseIntOr0(number);
            // Numbers that name no level are left out of the pack.
            if (!namesLevel(n)) {
                continue;
            }
            pack->levels.push_back(n);
            // A level listed in several groups stays in each pack's list, but its own group is the
            // last one read.
            levels[static_cast<std::size_t>(n)]->group = index;
        }
    }
    levelPacks.push_back(std::move(pack));
}

void LevelData::createDefaultLevelPacks() {
    ensureRegistryBase();
    struct Default {
        const char* name;
        std::uint32_t color;
    };
    // The order is tied to the offsets chosen below: offset 0 is the first entry, 4 the last.
    static constexpr Default kPacks[] = {
        {"Movement", 0xFCCD56}, {"Splitters", 0xE56C6C}, {"Bonders", 0xA2D39C},
        {"Turners", 0x7EA7D8},  {"Multiple molecules", 0x909090},
    };
    // The five packs file levels by content. After a version 1 text they
    // are packs 2 to 6; after texts with another number of packs before
    // them they still receive the levels, so no group names a stranger.
    const std::size_t base = levelPacks.size();
    for (const Default& d : kPacks) {
        auto pack = std::make_shared<LevelDataLevelPack>();
        pack->name = d.name;
        pack->color1 = d.color;
        pack->color2 = guessColor2(d.color);
        levelPacks.push_back(std::move(pack));
    }
    for (std::size_t n = 1; n < levels.size(); ++n) {
        LevelDataLevel& level = *levels[n];
        // The tests run from the highest offset down and the first match decides. A
        // single-molecule level with both rotators and bonders gets offset 3, which is pack 5 when
        // base is 2. Without corner pieces it stays at 0.
        std::size_t offset = 0;
        if (isMultipleMolecules(static_cast<int>(n))) {
            offset = 4;
        } else if (level.data && !level.data->rotators.empty()) {
            offset = 3;
        } else if (level.data && !level.data->bonders.empty()) {
            offset = 2;
        } else if (level.data && !level.data->splitters.empty()) {
            offset = 1;
        }
        level.group = static_cast<int>(base + offset);
        levelPacks[base + offset]->levels.push_back(static_cast<int>(n));
    }
    // Replaces whatever name the text gave this pack.
    levelPacks[0]->name = "Unassigned levels";
    if (levelPacks.size() > 1) {
        levelPacks[1]->name = "Layout";
    }
}

// Works on the campaign map alone. It changes the cell order inside the shared records and leaves
// the door keys as they are.
void LevelData::makeDoorsOneWay() {
    if (levelPacks.size() < 2 || !levelPacks[1] || !levelPacks[1]->layout) {
        return;
    }
    LevelDataLevelPack& pack = *levelPacks[1];
    const CellGrid& layout = *pack.layout;
    // Each door is met once per key, so twice: a door between groups ends
    // with the higher group's cell first, a door inside a group keeps its
    // order. Doors touching a cell without a level are left as read.
    for (auto& [key, door] : pack.doors) {
        const int first = layout.get(door->ix1, door->iy1);
        const int second = layout.get(door->ix2, door->iy2);
        if (!namesLevel(first) || !namesLevel(second)) {
            continue;
        }
        // For groups 2 and 5 the first visit swaps to 5, 2 and the second leaves it. Equal groups
        // swap on both visits and end as they began.
        if (getGroup(second) >= getGroup(first)) {
            std::swap(door->ix1, door->ix2);
            std::swap(door->iy1, door->iy2);
        }
    }
}
