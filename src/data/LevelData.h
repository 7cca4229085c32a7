#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ByteStream.h"
#include "data/CellGrid.h"
#include "data/CornerPoint.h"
#include "data/LevelDataFact.h"
#include "data/LevelDataLevel.h"
#include "data/LevelDataLevelPack.h"
#include "data/MapContext.h"
#include "data/OrderedMap.h"

// One puzzle level (a 10 × 10 grid of tile codes and three lists of corner
// pieces) and, on its static side, the registry of every level and pack,
// the level-pack text, and the molecule names and science facts.
//
// A level travels as a level string: an optional link prefix, a format
// letter, then either 100 letters (format "A", read only) or the Base64 text
// of a zlib stream (format "B").
class LevelData {
public:
    // --- One level ------------------------------------------------------

    // Created by the first parse; a level constructed without a string has
    // no grid. Cell (x, y) is column x from the left, row y from the top.
    std::optional<CellGrid> tiles;
    std::vector<CornerPoint> splitters;
    std::vector<CornerPoint> bonders;
    std::vector<CornerPoint> rotators;
    // Identity: MD5 of the string as read (after the link prefix is cut and
    // the padding restored). Empty until a string is parsed.
    std::string md5;
    // Atom formula in the order C, H, N, O, P, S, then " He".
    std::string atomCounts;

    static constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view VERSION = "B";
    // Far above the 484 bytes the largest level needs, far below harm.
    static constexpr std::size_t MAX_INFLATED_SIZE = 64 * 1024;

    LevelData() = default;
    explicit LevelData(std::string_view levelString) { fromString(levelString); }

    // Throws LevelStringError for a string that cannot be read. A string
    // that runs out of cells leaves the level partly overwritten (its
    // identity is already taken).
    void fromString(std::string_view levelString);
    // Always format "B".
    std::string toString() const;
    // Turns the corner-piece codes of a format "A" grid into points.
    void AtoB();

    static std::vector<CornerPoint> readArray(ByteStream& stream);
    static void writeArray(ByteStream& stream, const std::vector<CornerPoint>& points);

    // --- The registry ---------------------------------------------------

    // Index = level number; entry 0 is an empty record so numbers start at 1.
    static inline std::vector<std::shared_ptr<LevelDataLevel>> levels;
    // Index = pack number (a level's group).
    static inline std::vector<std::shared_ptr<LevelDataLevelPack>> levelPacks;
    // The re-encoded text (toString) of each registered level → its number.
    static inline OrderedMap<std::string, int> levelLookup;
    static inline std::vector<std::string> hydrogenLevels;
    static const std::vector<std::string> TMP_LEVEL_PACK_NAMES;

    // 0 for level 0 and for numbers naming no level.
    static int getGroup(int n);
    // With the alpha byte set; 0xFFB3B3B3 for pack 0 and numbers naming no pack.
    static std::uint32_t getGroupColor1(int g);
    static std::uint32_t getGroupColor2(int g);
    static bool isCompleted(int n, const CompletionMarks* completed);
    static bool bonusLevelsVisible(const MapContext& context);
    static bool allBonusLevelsCompleted(const CompletionMarks* completed);
    static std::uint32_t guessColor2(std::uint32_t color);
    static std::uint32_t darkenColor(std::uint32_t color);

    // --- Level-pack text ------------------------------------------------

    // Replaces the whole registry with the text's levels and packs. False
    // when the text has no line break (nothing changes) or holds no level
    // (the previous registry is kept). Throws LevelPackError for a text that
    // cannot be read as a whole, after putting the previous registry back.
    static bool readLevelPack(std::string_view text);
    // The section's level numbers, or nothing when it yields none or a level
    // string in it cannot be read.
    static std::optional<std::vector<int>> readLevels(std::string_view section, bool makePack = true);
    // Adds the levels of a list to the registry without a pack.
    static void appendLevels(std::string_view text);
    static void mergeExistingLevel(const std::string& key, const std::optional<std::string>& name,
                                   std::vector<int>& list);
    static CellGrid readLayout(int index, const std::optional<std::string>& section,
                               const std::vector<int>& list, bool makePack = false);
    static void readLevelGroup(int index, std::string_view section);
    static void createDefaultLevelPacks();
    static void makeDoorsOneWay();
    static std::string writeLevelPack();
    static std::string writeLayout(int index);
    static std::string encodeColor(std::uint32_t color);
    static std::uint32_t decodeColor(std::string_view text);

    // Layout sides beyond this are refused: no map comes near it, and a
    // size line must not be able to ask for gigabytes.
    static constexpr int MAX_LAYOUT_SIDE = 1000;

    // --- Molecule names and science facts ---------------------------------

    static inline std::string FACTS_filename = "text/science.txt";
    // Folder the science text is read from; empty means the folder of the
    // running program, where the game's assets lie.
    static inline std::string assetFolder;

    static inline OrderedMap<std::string, std::vector<std::string>> scienceFacts;
    static inline OrderedMap<std::string, std::string> moleculeNames;
    static inline OrderedMap<std::string, std::shared_ptr<LevelDataFact>> moleculeFacts;
    static inline OrderedMap<int, std::shared_ptr<LevelDataFact>> specificLevelFacts;
    static inline OrderedMap<std::string, int> notEnoughFacts;
    static inline OrderedMap<std::string, std::vector<std::string>> ambiguousMolecules;
    static inline OrderedMap<std::string, std::string> moleculeCheck;

    // Reads the science text (a missing file gives empty tables) and hands
    // every campaign level its fact.
    static void loadScienceFacts();
    static void loadScienceFactsFrom(std::string_view text);
    // Level 0 is the editor's level, passed as `editorLevel` (null: none).
    static std::shared_ptr<LevelDataFact> getFactData(int n, LevelData* editorLevel = nullptr);
    static std::string toHillSystem(std::string_view formula);
    static std::string trim(std::string_view text);
    static bool isMultipleMolecules(int n, LevelData* editorLevel = nullptr);
    static std::string moleculeIDArrayToString(const std::vector<std::string>& ids);

private:
    static const LevelDataLevel* levelRecord(int n);
    static std::string readAssetText(const std::string& path, bool& found);
};
