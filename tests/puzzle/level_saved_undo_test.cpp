/*
 * Checks that a level's undo records, kept in the store under "savedUndoStack", bring the level
 * back after a restart, and that unusable ones are refused. Each test makes moves, may alter the
 * store, then calls reopen(), which clears the input state but leaves the store as it is. The
 * player's column and the undo stack then show what was replayed.
 */
#include "puzzle/level_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

using namespace leveltest;
using nlohmann::json;

namespace {

// The undo history of a level on a touch device is mirrored into the store,
// so a level reopened after the program closed resumes where it was.
class SavedUndo : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // A corridor: the player's hydrogen walks right, a free oxygen waits
        // at the far end.
        startWithPack({levelString({"##########", "#H......o#"})});
        // Resuming needs both of these: touch input on, and a level number as the current screen.
        G::touchInput = true;
        G::so->data["currentScreen"] = 1;
    }

    // The non-const operator[] inserts a missing key, so an absent mirror reads as null.
    json& stored() { return G::so->data["savedUndoStack"]; }

    // The program closed and started again in this level.
    Level& reopen() {
        MyInput::reset();
        LevelInput::reset();
        return openNumber(1);
    }

    int playerColumn(Level& level) {
        // x is a cell's centre in pixels: column 6 is 6 * 60 + 30 = 390, and 390 / 60 gives 6
        // again.
        for (const auto& a : level.atoms)
            if (a->isPlayer) return static_cast<int>(a->x) / 60;
        return -1;
    }

    void undo() {
        tap(UNDO);
        update(12);
    }
};

TEST_F(SavedUndo, FiveMovesComeBackWithTheirWholeHistory) {
    Level& level = openNumber(1);
    for (int i = 0; i < 5; ++i) move(RIGHT);
    EXPECT_EQ(playerColumn(level), 6);
    ASSERT_TRUE(stored().is_array());
    EXPECT_EQ(stored().size(), 5u);
    EXPECT_EQ(stored()[0]["direction"], RIGHT);
    EXPECT_EQ(stored()[0]["atoms"][0]["afterX"], 2 * 60 + 30) << "positions are kept in pixels";

    Level& again = reopen();
    EXPECT_EQ(playerColumn(again), 6);
    EXPECT_EQ(again.undoDirections().size(), 5u);
    for (int i = 0; i < 5; ++i) undo();
    EXPECT_EQ(playerColumn(again), 1);
    EXPECT_TRUE(stored().empty()) << "every undo took its record off the mirror";
}

TEST_F(SavedUndo, UndoIsMirroredRedoIsNotAndResetEmptiesTheMirror) {
    openNumber(1);
    move(RIGHT);
    move(RIGHT);
    undo();
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(playerColumn(reopen()), 2) << "two moves, one undo: one move restored";

    move(RIGHT);
    undo();
    // The redo puts the player back in column 3, but the mirror still holds one record, so
    // reopening replays one move and ends in column 2.
    current().history->queueRedo();
    update(12);
    EXPECT_EQ(playerColumn(current()), 3);
    EXPECT_EQ(playerColumn(reopen()), 2) << "the redo was not mirrored";

    move(RIGHT);
    tap(RESET);
    update(40);
    EXPECT_TRUE(stored().empty());
    Level& fresh = reopen();
    EXPECT_EQ(playerColumn(fresh), 1);
    EXPECT_TRUE(fresh.undoDirections().empty());
}

TEST_F(SavedUndo, RecordsThatDoNotFitTheLevelAreRefusedWhole) {
    openNumber(1);
    move(RIGHT);
    move(RIGHT);
    // A copy taken before any record is altered, since each case below starts from it.
    const json good = stored();

    // An odd pair list pairs its last id with atom 0: still readable.
    stored()[1]["formedBonds"] = json::array({1});
    EXPECT_EQ(playerColumn(reopen()), 3);

    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
    };
    // For comparison, the unspoilt second record ends in column 3, at 3 * 60 + 30 = 210.
    const Case cases[] = {
        {"an atom id the level does not have", [](json& s) { s[1]["atoms"][0]["id"] = 7; }},
        {"a bond to a missing atom", [](json& s) { s[0]["atoms"][0]["bondsAfter"] = json::array({12}); }},
        {"a move the level refuses", [](json& s) { s[1]["direction"] = LEFT; s[1]["atoms"][0]["afterX"] = 30; }},
        {"a position the move never reaches", [](json& s) { s[1]["atoms"][0]["afterX"] = 9 * 60 + 30; }},
        {"no record at all", [](json& s) { s[0] = "text"; }},
    };
    for (const Case& c : cases) {
        // Put back before each spoiling, because the refusal in the previous case left null here.
        G::so->data["savedUndoStack"] = good;
        c.spoil(stored());
        // Where just the second record is bad, keeping the first would leave the player in column
        // 2; column 1 shows that neither was kept.
        Level& level = reopen();
        EXPECT_EQ(playerColumn(level), 1) << c.what << ": the level starts afresh";
        EXPECT_TRUE(level.undoDirections().empty()) << c.what;
        EXPECT_TRUE(stored().is_null()) << c.what << ": the records are dropped";
    }
}

TEST_F(SavedUndo, OnlyATouchDeviceInALevelResumes) {
    openNumber(1);
    move(RIGHT);
    G::so->data["currentScreen"] = "levelselect";
    EXPECT_EQ(playerColumn(reopen()), 1);
    G::so->data["currentScreen"] = 1;
    G::touchInput = false;
    EXPECT_EQ(playerColumn(reopen()), 1) << "the desktop never reads the mirror";
}

} // namespace
