/*
 * Builds older save files in memory, runs them through the parser and the importer, and checks
 * both the resulting JSON and the trace lines. AMF3Writer lays down the pairs, solFile puts the
 * file header around them, AMF3SharedObjectParser turns the bytes into a document, and
 * AirSaveImport::storeValues makes the store values from it. Slots are mostly compared as JSON, or
 * read back through SaveData::fromJson where typed fields matter. The trace is compared as a whole
 * list, so the wording, number and order of its lines are part of what is tested, and a test that
 * imports twice clears it in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/AMF3SharedObjectParser.h"
#include "data/AMF3Writer.h"
#include "data/AirSaveImport.h"
#include "data/SaveData.h"

using amf3test::AMF3Writer;
using amf3test::solFile;
using nlohmann::json;

namespace {

// The language table's answer for the names the fixtures use.
std::string moleculeID(const std::string& name) {
    // Only two names are known. Any other, such as "Unobtainium" in the older save, gives
    // "MOLECULE_ERROR", which lets a test see that an unknown name keeps its place in a list
    // instead of dropping out.
    static const std::map<std::string, std::string> ids = {{"Water", "MOLECULE_WATER"}, {"Ammonia", "MOLECULE_AMMONIA"}};
    auto it = ids.find(name);
    return it == ids.end() ? "MOLECULE_ERROR" : it->second;
}

// Takes the pairs alone and adds the file header itself. A fixture the parser refuses throws with
// the parser's message, which gtest reports as a failure of the running test, so callers need no
// check of their own.
AMF3Document parse(const AMF3Writer& w) {
    std::string problem;
    auto doc = AMF3SharedObjectParser::parse(solFile(w.bytes), problem);
    if (!doc)
        throw std::runtime_error(problem);
    return std::move(*doc);
}

json import(const AMF3Document& doc, std::vector<std::string>& trace) {
    return AirSaveImport::storeValues(doc, moleculeID, trace);
}

TEST(AirSaveImport, AnOlderSaveBecomesStoreValues) {
    std::string problem;
    // olderSave() returns a whole file, header included, so it goes straight to the parser; the
    // parse() helper would wrap it a second time.
    const auto doc = AMF3SharedObjectParser::parse(amf3test::olderSave(), problem);
    ASSERT_TRUE(doc) << problem;
    std::vector<std::string> trace;
    const json out = import(*doc, trace);
    EXPECT_EQ(trace, std::vector<std::string>{"Applying lastCompletedMolecules"});

    EXPECT_EQ(out["windowed"], true);
    EXPECT_EQ(out["activeSaveFile"], 1);
    EXPECT_EQ(out["windowSize"], json({{"x", 40}, {"y", 30}, {"width", 1000}, {"height", 700}}));
    EXPECT_EQ(out["musicVolume"], 0.0) << "muted music";
    EXPECT_EQ(out["sfxVolume"], 1.0) << "no muteSfx";
    EXPECT_TRUE(out["savedUndoStack"].is_null());
    EXPECT_EQ(out["logQueue"], json::array());
    EXPECT_EQ(out["lastCompletedMolecules"], json({"MOLECULE_WATER", "MOLECULE_ERROR"}));
    EXPECT_FALSE(out.contains("useSwipes")) << "absent values stay absent";
    EXPECT_FALSE(out.contains("multipleSaveFiles"));

    ASSERT_EQ(out["saveFiles"].size(), 2u);
    const SaveData first = SaveData::fromJson(out["saveFiles"][0]);
    EXPECT_EQ(first.levelx, 3);
    EXPECT_EQ(first.levely, 4.5);
    EXPECT_TRUE(first.unlockall);
    EXPECT_TRUE(first.hasUsedUndo);
    EXPECT_FALSE(first.hasUsedReset);
    EXPECT_EQ(first.uid, "1234") << "a number as text";
    // The fixture writes "bbbb" as the integer 1 and "cccc" as false. The integer counts as a true
    // mark, and the false one is kept as 0 rather than left out.
    EXPECT_EQ(first.completed, (CompletionMarks{{"aaaa", 1}, {"bbbb", 1}, {"cccc", 0}})) << "values as booleans";
    EXPECT_EQ(first.hydrogen, (std::map<std::string, bool>{{"aaaa", true}}));
    EXPECT_EQ(first.molecules, (std::vector<std::string>{"MOLECULE_WATER", "MOLECULE_ERROR"}));
    const SaveData second = SaveData::fromJson(out["saveFiles"][1]);
    EXPECT_EQ(second.levelx, 0) << "absent: 0, not -1";
    EXPECT_EQ(second.levely, 0);
    // The fixture writes this map once and refers to it by object index. The window size, the
    // recent molecules, the slot list and the first slot take indices 0 to 3, so the map is object
    // 4, and the second slot must resolve to the same marks.
    EXPECT_EQ(second.completed, first.completed) << "a shared map, by reference";
    EXPECT_TRUE(second.hydrogen.empty());
    EXPECT_EQ(second.uid, "player-2");
    EXPECT_EQ(second.molecules, std::vector<std::string>{});
}

TEST(AirSaveImport, VolumesFollowTheMuteFlags) {
    struct Case {
        std::optional<bool> muteSfx, muteMusic;
        double sfx, music;
    };
    // The flags are inverted into volumes: muted gives 0.0, while both false and absent give 1.0.
    // The first row writes no pairs, so it also covers a file with an empty body.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1.0, 1.0},
        {std::nullopt, true, 1.0, 0.0},
        {true, false, 0.0, 1.0},
        {true, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        AMF3Writer w;
        if (c.muteSfx) w.key("muteSfx").boolean(*c.muteSfx).pad();
        if (c.muteMusic) w.key("muteMusic").boolean(*c.muteMusic).pad();
        std::vector<std::string> trace;
        const json out = import(parse(w), trace);
        EXPECT_EQ(out["sfxVolume"], c.sfx);
        EXPECT_EQ(out["musicVolume"], c.music);
        EXPECT_EQ(out["saveFiles"], json::array()) << "no older slots: none";
    }
}

// A damaged part costs only itself: the other slots and settings come over.
TEST(AirSaveImport, ADamagedPartIsSkippedWithATraceLine) {
    AMF3Writer w;
    // Infinity is a well-formed number in the file but no usable slot index, so the setting is
    // dropped, not clamped.
    w.key("activeSaveFile").number(std::numeric_limits<double>::infinity()).pad();
    w.key("windowed").object().end().pad();
    w.key("windowSize").object().key("x").integer(1).key("y").text("2").end().pad();
    w.key("useSwipes").boolean(false).pad();
    w.key("lastCompletedMolecules").text("Water").pad();
    w.key("saveFiles").array(4).endNamed();
    // Slot 0 gives five fields a value that cannot be used. The list under "completed" ends by its
    // count of 1, not by an end(), so "levelx" already belongs to the slot again.
    w.object().key("completed").array(1).endNamed().boolean(true).key("levelx").number(std::nan(""));
    // Of the two end() calls, the first closes the empty record under "uid" and the second closes
    // the slot.
    w.key("hydrogen").null().key("molecules").text("Water").key("uid").object().end().end();
    // A null slot turns into a new slot without a trace line, while the integer after it gets one;
    // the expected trace therefore names slot 2 but not slot 1.
    w.null();
    w.integer(7);
    w.object().key("completed").object().key("good").boolean(true).end().end();
    w.pad();
    std::vector<std::string> trace;
    const json out = import(parse(w), trace);

    EXPECT_FALSE(out.contains("activeSaveFile"));
    EXPECT_FALSE(out.contains("windowed"));
    EXPECT_FALSE(out.contains("windowSize"));
    EXPECT_EQ(out["useSwipes"], false) << "copied as it stands";
    EXPECT_FALSE(out.contains("lastCompletedMolecules"));
    ASSERT_EQ(out["saveFiles"].size(), 4u) << "every slot keeps its place";
    EXPECT_EQ(out["saveFiles"][0], SaveData().toJson()) << "each damaged field: the new-slot value";
    EXPECT_EQ(out["saveFiles"][1], SaveData().toJson());
    EXPECT_EQ(out["saveFiles"][2], SaveData().toJson());
    EXPECT_EQ(SaveData::fromJson(out["saveFiles"][3]).completed, (CompletionMarks{{"good", 1}}));

    // Settings come before slots, and the lines within a slot follow the importer's order, not the
    // file's: "completed" is written first in slot 0 but reported after "levelx" and "uid".
    const std::vector<std::string> expected = {
        "older \"activeSaveFile\" is a number (Infinity); not carried over",
        "older \"windowed\" is a record ([object]); not carried over",
        "older \"windowSize\" has no number \"y\"; not carried over",
        "Applying lastCompletedMolecules",
        "older \"lastCompletedMolecules\" is a text; not carried over",
        "older save slot 0: \"levelx\" is a number; not carried over",
        "older save slot 0: \"uid\" is a record; not carried over",
        "older save slot 0: \"completed\" is a list; not carried over",
        "older save slot 0: \"hydrogen\" is null; not carried over",
        "older save slot 0: \"molecules\" is a text; not carried over",
        "older save slot 2 is a number; a new slot takes its place",
    };
    EXPECT_EQ(trace, expected);
    // What the store is given must be writable as it stands.
    EXPECT_NO_THROW(out.dump());
}

// However the older file repeats itself, the import takes no more than a
// save can hold: the four slots the game offers, texts of a sensible length
// and, past a store's worth, nothing more; each cut is traced.
TEST(AirSaveImport, AFileThatWouldGrowOutOfProportionIsCutToASave) {
    std::string problem;
    const auto expanding = AMF3SharedObjectParser::parse(amf3test::expandingSave(), problem);
    ASSERT_TRUE(expanding) << problem;
    std::vector<std::string> trace;
    json out = import(*expanding, trace);
    ASSERT_EQ(out["saveFiles"].size(), 4u);
    for (const json& slot : out["saveFiles"]) {
        EXPECT_EQ(slot["levelx"], 2);
        EXPECT_EQ(slot["completed"], json({{"aaaa", true}}));
        EXPECT_TRUE(slot["uid"].is_null()) << "an identifier, not a book";
    }
    // The size is taken from the indented text, so tabs and line breaks count towards the 64 KiB
    // as well.
    EXPECT_LT(out.dump(1, '\t').size(), 64u * 1024);
    const std::vector<std::string> cuts = {
        "older \"saveFiles\" holds 256 slots; the 252 past the first 4 are not carried over",
        "older save slot 0: \"uid\" is longer than 64 bytes; not carried over",
        "older save slot 1: \"uid\" is longer than 64 bytes; not carried over",
        "older save slot 2: \"uid\" is longer than 64 bytes; not carried over",
        "older save slot 3: \"uid\" is longer than 64 bytes; not carried over",
    };
    EXPECT_EQ(trace, cuts);

    // Four slots sharing one map of far more marks than there are levels:
    // the marks stop where a store's worth of room ends, in file order.
    AMF3Writer w;
    w.key("saveFiles").array(4).endNamed();
    // An object's index is the count of objects before it. The list is object 0, so the count here
    // is 1; the slot will be object 1 and its map object 2, hence the + 1.
    const std::uint32_t marks = w.objectsWritten() + 1;
    w.object().key("completed").object();
    // Each name has six characters, so one copy of the map holds 30,000 bytes of names and four
    // copies 120,000, well past the 56 KiB (57,344 bytes) limit.
    for (int k = 0; k < 5000; ++k) w.key(std::to_string(100000 + k)).boolean(true);
    // This name is over the length limit too, but it stands after the point where the room runs
    // out. The expected trace has only the line about the room, so the name must not be reported
    // separately.
    w.key(std::string(65, 'k')).boolean(true);
    w.end().end();
    for (int i = 1; i < 4; ++i) w.object().key("completed").objectRef(marks).end();
    w.pad();
    // The trace still holds the cuts of the import before, which would break the whole-list
    // comparison below.
    trace.clear();
    out = import(parse(w), trace);
    EXPECT_LT(out.dump(1, '\t').size(), 64u * 1024);
    const std::size_t first = out["saveFiles"][0]["completed"].size();
    EXPECT_GT(first, 1000u);
    EXPECT_TRUE(out["saveFiles"][3]["completed"].empty()) << "no room left";
    EXPECT_EQ(trace, (std::vector<std::string>{"older save holds more than 56 KiB of texts; the rest is not "
                                               "carried over"}));
    // JSON objects iterate in key order, and the names are of equal length, so the smallest is
    // also the first one written. Finding it here shows that the cut takes marks from the end of
    // the map.
    EXPECT_EQ(out["saveFiles"][0]["completed"].begin().key(), "100000");

    // Texts longer than any the older version stored are left out where
    // they stand; the rest around them comes over.
    AMF3Writer t;
    // One byte over the limit of 64. The name of 64 letters 'g' further down sits exactly on the
    // limit and has to come over.
    const std::string book(65, 'b');
    t.key("useSwipes").text(book).pad();
    t.key("lastCompletedMolecules").array(2).endNamed().text(book).text("Water").pad();
    t.key("saveFiles").array(1).endNamed();
    t.object().key("hydrogen").object().key(book).boolean(true).key(std::string(64, 'g')).boolean(true).end();
    t.key("molecules").array(2).endNamed().text("Water").text(book).end();
    t.pad();
    trace.clear();
    out = import(parse(t), trace);
    EXPECT_FALSE(out.contains("useSwipes"));
    EXPECT_EQ(out["lastCompletedMolecules"], json({"MOLECULE_WATER"}));
    EXPECT_EQ(out["saveFiles"][0]["hydrogen"], json({{std::string(64, 'g'), true}}));
    EXPECT_EQ(out["saveFiles"][0]["molecules"], json({"MOLECULE_WATER"}));
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "older \"useSwipes\" is a text longer than 64 bytes; not carried over",
                         "Applying lastCompletedMolecules",
                         "older \"lastCompletedMolecules\": 1 molecule name longer than 64 bytes; not carried over",
                         "older save slot 0: 1 \"hydrogen\" key longer than 64 bytes; not carried over",
                         "older save slot 0: 1 molecule name longer than 64 bytes; not carried over",
                     }));
}

// A whole save of the older version, every level of four slots solved with
// every molecule made, comes over complete.
TEST(AirSaveImport, AFullSaveFitsWhole) {
    AMF3Writer w;
    w.key("lastCompletedMolecules").array(80).endNamed();
    for (int m = 0; m < 80; ++m) w.text("Water");
    w.pad();
    w.key("saveFiles").array(4).endNamed();
    for (int slot = 0; slot < 4; ++slot) {
        // 39 bytes, within the 64 allowed for an identifier.
        w.object().key("uid").text("player-" + std::string(32, 'a'));
        for (const char* field : {"completed", "hydrogen"}) {
            w.key(field).object();
            // 200 marks for "completed" and 20 for "hydrogen", told apart by the first letter of
            // the field name.
            for (int level = 0; level < (field[0] == 'c' ? 200 : 20); ++level) {
                std::string md5 = std::to_string(slot) + "-" + std::to_string(level);
                // Padding with a letter keeps the names distinct: levels 1 and 10 become
                // "0-1fff..." and "0-10ff...", which padding with zeros would make equal. With 32
                // bytes each, the 220 marks of a slot take 7,040 bytes and those of four slots
                // 28,160, about half of the 56 KiB.
                md5.resize(32, 'f');
                w.key(md5).boolean(true);
            }
            w.end();
        }
        w.key("molecules").array(80).endNamed();
        for (int m = 0; m < 80; ++m) w.text("Ammonia");
        w.end();
    }
    w.pad();
    std::vector<std::string> trace;
    const json out = import(parse(w), trace);
    // Only the usual line appears, so nothing was cut or skipped.
    EXPECT_EQ(trace, std::vector<std::string>{"Applying lastCompletedMolecules"});
    for (const json& slot : out["saveFiles"]) {
        EXPECT_EQ(slot["completed"].size(), 200u);
        EXPECT_EQ(slot["hydrogen"].size(), 20u);
        EXPECT_EQ(slot["molecules"].size(), 80u);
    }
    EXPECT_EQ(out["lastCompletedMolecules"].size(), 80u);
}

TEST(AirSaveImport, EachMoleculeNameIsLookedUpOnce) {
    AMF3Writer w;
    w.key("lastCompletedMolecules").array(500).endNamed();
    for (int i = 0; i < 500; ++i) w.text(i % 2 ? "Water" : "Ammonia");
    w.pad();
    int lookups = 0;
    std::vector<std::string> trace;
    // Calls storeValues directly, since import() always passes the plain table and the lookups
    // have to be counted here.
    const json out = AirSaveImport::storeValues(parse(w), [&](const std::string& name) {
        ++lookups;
        return moleculeID(name);
    }, trace);
    // 500 entries but two distinct names: each answer has to be remembered and reused. The two
    // checks below make sure that the reused answers still land at the right places, Ammonia at
    // even positions and Water at odd ones.
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(out["lastCompletedMolecules"][499], "MOLECULE_WATER");
    EXPECT_EQ(out["lastCompletedMolecules"][0], "MOLECULE_AMMONIA");
}

} // namespace
