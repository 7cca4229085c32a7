#include "puzzle/editor_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"
#include "platform/TextField.h"

#include "data/Base64.h"
#include "data/Zlib.h"
#include "levelselect/Menu.h"
#include "menus/MainMenu.h"
#include "platform/Clipboard.h"
#include "platform/Gamepad.h"
#include "shell/CopyPaste.h"
#include "shell/Gamepad.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

// Water across one row: a player hydrogen, an oxygen, a hydrogen.
const std::vector<std::string> WATER = {
    "##########",
    "#H.o.h...#",
    "#........#",
    "#........#",
    "##########",
};
// Open floor inside the border ring.
const std::vector<std::string> OPEN = {
    "##########", "#........#", "#........#", "#........#", "#........#",
    "#........#", "#........#", "#........#", "#........#", "##########",
};

int cellsOf(int code) {
    int n = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            n += Editor::getTile(x, y) == code ? 1 : 0;
    return n;
}

class EditorBasics : public EditorTest {};

TEST_F(EditorBasics, AFreshStartShowsTheAllWallLevelAndAStoredLevelComesBackWithoutHistory) {
    startEditor();
    EXPECT_EQ(cellsOf(WALL), 100);
    ASSERT_EQ(Editor::buttons.size(), 5u) << "Test, Clear, Undo, Redo and Share";
    EXPECT_TRUE(Editor::buttons[1]->disabled) << "nothing to clear";
    EXPECT_TRUE(Editor::buttons[2]->disabled);
    EXPECT_TRUE(Editor::buttons[3]->disabled);
    EXPECT_EQ(brush(), FLOOR);
    EXPECT_TRUE(Editor::tileMode);
    EXPECT_FALSE(Editor::paletteOpen);

    const std::string water = levelString(WATER);
    TearDown();
    SetUp();
    startEditor(970, 600, {{"windowed", true}, {"editState", water}});
    EXPECT_EQ(Editor::getTile(1, 1), PLAYER_H);
    EXPECT_EQ(Editor::getTile(3, 1), O);
    EXPECT_EQ(Editor::undoStack.size(), 1u);
    EXPECT_FALSE(Editor::buttons[1]->disabled);
    EXPECT_TRUE(Editor::buttons[2]->disabled);
    EXPECT_TRUE(Editor::buttons[3]->disabled);
}

TEST_F(EditorBasics, AStoredEditStateThatIsNoLevelIsTracedAndDropped) {
    const std::string truncated = "B" + Base64::encode(Zlib::compress(std::vector<uint8_t>(40, 5)));
    const json cases[] = {truncated, "garbage text", "", "https://quorvane.invalid/editor.php?level=", 42,
                          json::object({{"level", "B"}})};
    for (const json& stored : cases) {
        SCOPED_TRACE(stored.dump());
        TearDown();
        SetUp();
        testing::internal::CaptureStderr();
        startEditor(970, 600, {{"windowed", true}, {"editState", stored}});
        const std::string trace = testing::internal::GetCapturedStderr();
        // A text is refused by the editor, a value of another kind already
        // by the store's own checks.
        const std::string refusal = stored.is_string() ? "refused the stored \"editState\"" : "editState";
        EXPECT_NE(trace.find(refusal), std::string::npos) << trace;
        EXPECT_EQ(cellsOf(WALL), 100) << "the empty level";
        EXPECT_FALSE(G::so->data.contains("editState")) << "the bad text is not kept";
        G::commitSave();
        EXPECT_FALSE(readStore().contains("editState"));
    }
}

TEST_F(EditorBasics, EditsAreRecordedOnceAndReachTheStoreAndTheCopyOffer) {
    startEditor();
    loadLevel(levelString(OPEN));
    const size_t entries = Editor::undoStack.size();
    paint(3, 3); // floor on floor
    EXPECT_EQ(Editor::undoStack.size(), entries) << "the same code again records nothing";
    pick(O);
    paint(3, 3);
    EXPECT_EQ(Editor::undoStack.size(), entries + 1);
    EXPECT_EQ(recorded().tiles->get(3, 3), O);
    EXPECT_EQ(G::so->data["editState"], Editor::undoStack.back());
    EXPECT_EQ(CopyPaste::data, Editor::undoStack.back());
    EXPECT_FALSE(readStore().contains("editState")) << "not committed by an edit";

    // Dragging paints every cell the pointer crosses.
    mouseDown(cellPoint(2, 6));
    for (int c = 3; c <= 6; ++c)
        moveTo(cellPoint(c, 6));
    mouseUp(cellPoint(6, 6));
    for (int c = 2; c <= 6; ++c)
        EXPECT_EQ(Editor::getTile(c, 6), O) << c;

    // The outer ring is never painted.
    paint(0, 3);
    paint(9, 9);
    EXPECT_EQ(Editor::getTile(0, 3), WALL);
    EXPECT_EQ(Editor::getTile(9, 9), WALL);
}

// Corner pieces: where each kind may stand, what a placement replaces, and
// how walls painted later remove what no longer fits.
TEST_F(EditorBasics, PiecesGoOnlyWhereTheyFitAndWallsRemoveWhatNoLongerFits) {
    startEditor();
    // Open floor except one wall at (5, 5) and the walls of the ring.
    std::vector<std::string> rows = OPEN;
    rows[5][5] = '#';
    loadLevel(levelString(rows));

    struct Case {
        int code, h, v;
        bool placed;
        double alpha;
    };
    const Case cases[] = {
        {BONDER, 3, 3, true, 0.7},    // four open cells
        {BONDER, 5, 5, false, 0.2},   // one wall: a bonder needs none
        {SPLITTER, 5, 5, true, 0.7},  // one wall is allowed
        {ROTATOR, 6, 6, true, 0.7},   // one wall is allowed
        {SPLITTER, 1, 1, false, 0.2}, // three walls of the ring
        {ROTATOR, 2, 1, false, 0.2},  // two walls of the ring
        {SPLITTER, 0, 4, false, 0},   // on the outer corners
        {BONDER, 10, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.h) + "," + std::to_string(c.v));
        pick(c.code);
        EXPECT_FALSE(Editor::tileMode);
        moveTo(cornerPoint(c.h, c.v));
        EXPECT_DOUBLE_EQ(brushAlpha(), c.alpha);
        const size_t before = Editor::undoStack.size();
        place(c.h, c.v);
        EXPECT_EQ(Editor::undoStack.size(), before + (c.placed ? 1 : 0));
    }
    const LevelData level = recorded();
    EXPECT_EQ(level.bonders, (std::vector<CornerPoint>{{3, 3}}));
    EXPECT_EQ(level.splitters, (std::vector<CornerPoint>{{5, 5}}));
    EXPECT_EQ(level.rotators, (std::vector<CornerPoint>{{6, 6}}));

    // Another kind on an occupied corner replaces the piece; the eraser
    // clears the corner.
    pick(SPLITTER);
    place(3, 3);
    EXPECT_TRUE(recorded().bonders.empty());
    EXPECT_EQ(recorded().splitters.size(), 2u);
    pick(ERASER);
    place(3, 3);
    place(6, 6);
    EXPECT_EQ(recorded().splitters, (std::vector<CornerPoint>{{5, 5}}));
    EXPECT_TRUE(recorded().rotators.empty());

    // A wall painted beside a bonder takes the bonder with it.
    pick(BONDER);
    place(3, 3);
    ASSERT_EQ(recorded().bonders.size(), 1u);
    pick(WALL);
    paint(2, 2);
    EXPECT_TRUE(recorded().bonders.empty()) << "the recorded level no longer has it";
    EXPECT_EQ(recorded().splitters.size(), 1u) << "the splitter's one wall is allowed";
}

// The picture of a placed piece, found as the pixels that change when the
// level loses that piece, centres on the corner the level data names, at
// every scale of the view.
// A pointer at rest leaves the brush's picture as it is: a brush hidden
// off the board or dimmed beside walls is not tinted anew every update.
TEST_F(EditorBasics, ARestingPointerLeavesTheBrushPictureAlone) {
    startEditor();
    loadLevel(levelString(OPEN));
    struct Case {
        int code;
        platform::Point at;
        double alpha;
    };
    const Case cases[] = {
        {FLOOR, cornerPoint(0, 0), 0},      // off the board
        {FLOOR, cellPoint(4, 4), 0.5},      // a tile on the board
        {SPLITTER, cornerPoint(1, 1), 0.2}, // a piece beside the ring's walls
        {SPLITTER, cornerPoint(4, 4), 0.7}, // a piece in the open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        pick(c.code);
        moveTo(c.at);
        update(2);
        ASSERT_DOUBLE_EQ(brushAlpha(), c.alpha);
        const uint64_t version = Editor::editTile->_buffer->version();
        update(10);
        EXPECT_EQ(Editor::editTile->_buffer->version(), version);
        EXPECT_DOUBLE_EQ(brushAlpha(), c.alpha);
    }
}

TEST_F(EditorBasics, PlacedPiecesAreDrawnOnTheCornersTheLevelHolds) {
    // The window as composed, one colour a pixel.
    auto frame = [this] {
        stage->renderAll();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < stage->frameHeight(); ++y)
            pixels.insert(pixels.end(), stage->frameData() + size_t(y) * (stage->frameStride() / 4),
                          stage->frameData() + size_t(y) * (stage->frameStride() / 4) + stage->frameWidth());
        return pixels;
    };
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1920, 1080}, std::pair{500, 400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        TearDown();
        SetUp();
        startEditor(w, h);
        loadLevel(levelString(OPEN));
        const std::pair<int, CornerPoint> pieces[] = {{SPLITTER, {3, 4}}, {BONDER, {5, 5}}, {ROTATOR, {7, 3}}};
        for (const auto& [code, at] : pieces) {
            pick(code);
            place(static_cast<int>(at.x), static_cast<int>(at.y));
        }
        // The pointer on the outer corner: no brush is drawn.
        moveTo(cornerPoint(0, 0));
        ASSERT_EQ(brushAlpha(), 0);
        const std::vector<uint32_t> all = frame();

        for (auto* list : {&Editor::data->splitters, &Editor::data->bonders, &Editor::data->rotators}) {
            ASSERT_EQ(list->size(), 1u);
            const CornerPoint corner = list->front();
            list->clear();
            update();
            const std::vector<uint32_t> without = frame();
            list->push_back(corner);
            update();

            int left = w, right = -1, top = h, bottom = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (all[size_t(y) * w + x] != without[size_t(y) * w + x]) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_GE(right, 0) << "the piece at " << corner.x << "," << corner.y << " is drawn";
            const platform::Point expected = cornerPoint(static_cast<int>(corner.x), static_cast<int>(corner.y));
            // Within a pixel of the view, whatever the rounding at its scale.
            const double tolerance = 1.5 * std::max(1.0, Editor::viewScale);
            EXPECT_NEAR((left + right + 1) / 2.0, expected.x, tolerance) << corner.x << "," << corner.y;
            EXPECT_NEAR((top + bottom + 1) / 2.0, expected.y, tolerance) << corner.x << "," << corner.y;
        }
    }
}

TEST_F(EditorBasics, RemoveDudsCountsWallsAroundEachCorner) {
    startEditor();
    std::vector<std::string> rows = OPEN;
    rows[4][4] = '#';
    loadLevel(levelString(rows));
    // Corners around the wall at (4, 4): each touches it once.
    std::vector<CornerPoint> points = {{4, 4}, {5, 5}, {3, 3}, {1, 1}, {0, 5}, {9.6, 5}};
    std::vector<CornerPoint> bonders = points, others = points;
    Editor::removeDuds(bonders, 0);
    Editor::removeDuds(others, 1);
    EXPECT_EQ(bonders, (std::vector<CornerPoint>{{3, 3}}));
    EXPECT_EQ(others, (std::vector<CornerPoint>{{4, 4}, {5, 5}, {3, 3}}))
        << "corners on the ring have two walls or more, also after rounding";

    std::vector<CornerPoint> at = {{2, 2}, {2.2, 1.8}, {2, 3}};
    Editor::removeThingsAtPosition(at, 2, 2);
    EXPECT_EQ(at, (std::vector<CornerPoint>{{2, 3}}));
}

TEST_F(EditorBasics, ArrowsShiftTheLevelAndUpOrDownNeedShift) {
    startEditor();
    std::vector<std::string> rows = OPEN;
    rows[3][8] = 'o';
    loadLevel(levelString(rows, {{9, 3}, {5, 5}}, {{4, 4}}));

    const size_t before = Editor::undoStack.size();
    tap(RIGHT);
    update();
    EXPECT_EQ(Editor::undoStack.size(), before + 1) << "left or right shifts at once";
    EXPECT_EQ(Editor::getTile(9, 3), WALL) << "column 8 moved into the ring, which stays wall";
    EXPECT_EQ(Editor::getTile(1, 3), WALL) << "the column coming in is wall";
    EXPECT_EQ(Editor::getTile(2, 3), FLOOR);
    LevelData level = recorded();
    EXPECT_EQ(level.splitters, (std::vector<CornerPoint>{{6, 5}})) << "the piece carried onto column 10 is gone";
    EXPECT_EQ(level.bonders, (std::vector<CornerPoint>{{5, 4}}));

    tap(DOWN);
    update();
    tap(UP);
    update();
    EXPECT_EQ(Editor::undoStack.size(), before + 1) << "up or down alone does nothing";

    press(SHIFT);
    tap(DOWN);
    update();
    release(SHIFT);
    update();
    EXPECT_EQ(Editor::undoStack.size(), before + 2);
    EXPECT_EQ(recorded().bonders, (std::vector<CornerPoint>{{5, 5}}));
    EXPECT_EQ(Editor::getTile(2, 1), WALL);
}

TEST_F(EditorBasics, UndoAndRedoWalkTheHistoryAndAnEditEmptiesTheRedoList) {
    startEditor();
    for (int c = 1; c <= 4; ++c)
        Editor::setTile(c, 1, FLOOR);
    ASSERT_EQ(Editor::undoStack.size(), 5u);
    tap(KEY_Z);
    update();
    tap(KEY_Z);
    update();
    EXPECT_EQ(cellsOf(FLOOR), 2);
    EXPECT_EQ(Editor::redoStack.size(), 2u);
    EXPECT_EQ(G::so->data["editState"], Editor::undoStack.back());
    tap(KEY_Y);
    update();
    EXPECT_EQ(cellsOf(FLOOR), 3);
    EXPECT_FALSE(Editor::buttons[3]->disabled);
    Editor::setTile(5, 5, FLOOR);
    EXPECT_TRUE(Editor::redoStack.empty()) << "an edit after an undo empties the redo list";
    update();
    EXPECT_TRUE(Editor::buttons[3]->disabled);

    // With one entry left, undo does nothing.
    for (int i = 0; i < 10; ++i)
        Editor::undo();
    EXPECT_EQ(Editor::undoStack.size(), 1u);
    EXPECT_EQ(cellsOf(WALL), 100);
}

TEST_F(EditorBasics, HoldingZRepeatsAfter36UpdatesThenEvery11AndYRestartsTheCount) {
    startEditor();
    for (int c = 1; c <= 8; ++c)
        Editor::setTile(c, 1, FLOOR);
    Editor& e = editor();

    press(KEY_Z);
    update();
    EXPECT_EQ(Editor::undoStack.size(), 8u) << "the press undoes at once";
    std::vector<int> undoneAfter;
    for (int n = 1; n <= 60; ++n) {
        const size_t before = Editor::undoStack.size();
        update();
        if (Editor::undoStack.size() < before)
            undoneAfter.push_back(n);
    }
    EXPECT_EQ(undoneAfter, (std::vector<int>{36, 47, 58}));

    // Pressing Y while the count is positive (Z still held) redoes once and
    // starts the count again.
    ASSERT_GT(e.repeatUndo, 0);
    press(KEY_Y);
    update();
    EXPECT_EQ(Editor::redoStack.size(), 3u);
    update();
    EXPECT_EQ(e.repeatUndo, 0) << "both held: nothing counts";
    release(KEY_Y);
    update();
    EXPECT_EQ(e.repeatUndo, 1);
    release(KEY_Z);
    update();
    EXPECT_EQ(e.repeatUndo, 0);
}

TEST_F(EditorBasics, ThePaletteOpensOnHoverSpaceForcesItAndAPickShutsItUntilThePointerLeaves) {
    startEditor();
    // Shut, three quarters of a cell show; open, the three rows and the
    // backdrop's edge stand a margin above the bottom.
    const double shut = 600 - 45, open = 600 - 180 - Editor::PALETTE_EDGE - Editor::MARGIN;
    update(30);
    EXPECT_EQ(Editor::palette->y, shut);

    moveTo(stagePoint(Editor::palette->x + 100, 590));
    EXPECT_TRUE(Editor::paletteOpen) << "hover opens it";
    update(30);
    EXPECT_EQ(Editor::palette->y, open) << "slid up and snapped";

    // A pick closes it and keeps it shut while the pointer stays over it.
    click(stagePoint(Editor::palette->x + 2 * 60 + 30, open + 60 + 30));
    EXPECT_EQ(brush(), 7) << "the player oxygen";
    EXPECT_FALSE(Editor::paletteOpen);
    EXPECT_TRUE(Editor::paletteForceState);
    moveTo(stagePoint(Editor::palette->x + 100, 590));
    update(30);
    EXPECT_FALSE(Editor::paletteOpen);
    EXPECT_EQ(Editor::palette->y, shut);
    moveTo(cellPoint(4, 4));
    EXPECT_FALSE(Editor::paletteForceState) << "released once hover agrees";

    // Space forces it open away from it, until the pointer comes and goes.
    tap(SPACE);
    update();
    EXPECT_TRUE(Editor::paletteOpen);
    update(30);
    EXPECT_TRUE(Editor::paletteOpen);
    moveTo(stagePoint(Editor::palette->x + 100, 590));
    EXPECT_FALSE(Editor::paletteForceState);
    moveTo(cellPoint(4, 4));
    EXPECT_FALSE(Editor::paletteOpen);

    // The digit keys choose brushes too: "1" is wall, "7" the player hydrogen.
    tap(49);
    update();
    EXPECT_EQ(brush(), WALL);
    tap(55);
    update();
    EXPECT_EQ(brush(), PLAYER_H);
}

// At every window size the cell that changes is the cell drawn under the
// pointer, whichever part of the cell the pointer is on.
TEST_F(EditorBasics, ThePaintedCellIsTheOneUnderThePointerAtEverySize) {
    const std::pair<int, int> sizes[] = {{970, 600}, {1920, 1080}, {500, 400}, {640, 900}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        TearDown();
        SetUp();
        startEditor(w, h);
        EXPECT_LE(FP::width * Editor::viewScale, w + 1.0);
        const std::pair<double, double> spots[] = {{3, 3}, {57, 3}, {3, 57}, {57, 57}, {30, 30}};
        int row = 1;
        for (const auto& [dx, dy] : spots) {
            const platform::Point p = cellPoint(3, row, dx, dy);
            ASSERT_GE(p.x, 0);
            ASSERT_LT(p.y, h);
            click(p);
            EXPECT_EQ(Editor::getTile(3, row), FLOOR) << dx << "," << dy;
            EXPECT_EQ(cellsOf(FLOOR), row) << "no other cell changed";
            // The drawn picture agrees: under the pointer, the floor colour.
            const int lx = static_cast<int>(p.x / Editor::viewScale), ly = static_cast<int>(p.y / Editor::viewScale);
            EXPECT_EQ(FP::buffer->getPixel(lx, ly), static_cast<uint32_t>(G::FLOOR_COLOR)) << dx << "," << dy;
            ++row;
        }
    }
}

TEST_F(EditorBasics, EscapeLeavesOnlyOutsideAnEditorOnlyRunAndShiftEscapeClearsInBoth) {
    startEditor();
    loadLevel(levelString(WATER));
    tap(EXIT);
    update(3);
    ASSERT_TRUE(world()) << "Escape does nothing in an editor-only run";
    press(SHIFT);
    tap(EXIT);
    release(SHIFT);
    update();
    EXPECT_EQ(cellsOf(WALL), 100);
    EXPECT_TRUE(Editor::buttons[1]->disabled);

    // A desktop run that opened the editor from the map.
    TearDown();
    SetUp();
    startWithPack({levelString(WATER)});
    ASSERT_TRUE(Level::openEditor);
    Level::openEditor(nullptr);
    update(2);
    ASSERT_TRUE(world());
    EXPECT_EQ(Editor::buttons.size(), 4u) << "no Share outside an editor-only run";
    loadLevel(levelString(WATER));
    press(SHIFT);
    tap(EXIT);
    release(SHIFT);
    update();
    EXPECT_EQ(cellsOf(WALL), 100);
    tap(EXIT);
    update(3);
    EXPECT_TRUE(dynamic_cast<Menu*>(FP::get_world().get())) << "Escape goes to the level select";
    EXPECT_FALSE(G::fromEditor) << "the map clears the test-play flag";
}

TEST_F(EditorBasics, DeveloperKeyEOpensTheEditorFromTheTitleAndTheMap) {
    startWithPack({levelString(WATER)});
    G::devMode = true;
    ASSERT_TRUE(dynamic_cast<MainMenu*>(FP::get_world().get()));
    tap(KEY_E);
    update(2);
    ASSERT_TRUE(world()) << "from the title screen";
    Editor::setTile(2, 2, FLOOR);
    FP::set_world(std::make_shared<Menu>());
    update(2);
    tap(KEY_E);
    update(2);
    ASSERT_TRUE(world()) << "from the campaign map";
    EXPECT_EQ(Editor::getTile(2, 2), FLOOR) << "the same level each time";
    G::devMode = false;
}

TEST_F(EditorBasics, ShareRestartsTheNoticeAtFullOpacityAndSaysWhenTheClipboardRefused) {
    startEditor();
    loadLevel(levelString(WATER));
    Editor::getShareLink();
    update(60);
    ASSERT_TRUE(Editor::copyMessage);
    const double faded = Editor::copyMessage->get_alpha();
    EXPECT_LT(faded, 1);
    EXPECT_GT(faded, 0);
    Editor::getShareLink();
    EXPECT_EQ(Editor::copyMessage->get_alpha(), 1) << "the second copy starts the fade again";
    update(179);
    EXPECT_GT(Editor::copyMessage->get_alpha(), 0);
    update(2);
    EXPECT_EQ(Editor::copyMessage->get_alpha(), 0);
    // Off screen there is no system clipboard: the notice says so instead of
    // claiming the link was copied.
    const bool copied = platform::Clipboard::setText("probe");
    EXPECT_EQ(Editor::copyMessage->get_text(),
              copied ? Editor::COPIED_NOTICE : std::string("The level URL could not be copied."));
    EXPECT_EQ(Editor::shareLink(), "https://quorvane.invalid/editor.php?level=" + Editor::data->toString());
    EXPECT_EQ(LevelData(Editor::shareLink()).toString(), Editor::data->toString()) << "the link reads back";
}

TEST_F(EditorBasics, AnAllWallLevelAndALevelWithoutAtomsCanBeTestPlayed) {
    const std::vector<std::string> noAtoms = {"#####", "#...#", "#####"};
    for (const std::string& text : {std::string(), levelString(noAtoms)}) {
        SCOPED_TRACE(text.empty() ? "all wall" : "no atoms");
        TearDown();
        SetUp();
        startEditor();
        if (!text.empty())
            loadLevel(text);
        tap(KEY_E);
        update(2);
        Level& level = current();
        EXPECT_EQ(level.id, 0);
        EXPECT_EQ(level.src, Editor::data) << "the editor's own level is played";
        EXPECT_GT(level.tileSize, 0);
        // Nothing moves; with no electron left unbonded a step counts as
        // the solve, and the results of no molecule follow.
        move(RIGHT);
        move(DOWN);
        update(50);
        tap(EXIT);
        update(2);
        EXPECT_TRUE(world()) << "back in the editor";
    }
}

TEST_F(EditorBasics, InAWindowSmallerThanTheGridTheViewShrinksAndTheTestPlayFillsTheWindow) {
    startEditor(500, 400);
    EXPECT_DOUBLE_EQ(Editor::viewScale, 400.0 / 600);
    EXPECT_EQ(FP::width, 750);
    EXPECT_EQ(FP::height, 600);
    loadLevel(levelString(WATER));
    tap(KEY_E);
    update(2);
    Level& level = current();
    EXPECT_EQ(FP::width, 500) << "the level is laid out for the window itself";
    EXPECT_EQ(FP::screen->get_scale(), 1);
    EXPECT_EQ(level.sprite->x(), 250);
    tap(EXIT);
    update(2);
    ASSERT_TRUE(world());
    EXPECT_DOUBLE_EQ(Editor::viewScale, 400.0 / 600);
    EXPECT_EQ(FP::width, 750);
}

// The level string given at launch: played as level 0, and left for the
// editor holding it; one that cannot be read opens the editor with a notice.
TEST_F(EditorBasics, ALaunchedLevelLeadsToTheEditorHoldingIt) {
    const std::string water = levelString(WATER);
    startEditor(970, 600, {{"windowed", true}}, {"leveldata=" + water});
    Level& level = current();
    EXPECT_TRUE(G::linkedLevel);
    tap(EXIT);
    update(2);
    ASSERT_TRUE(world()) << "exit before the solve leads to the editor";
    EXPECT_EQ(Editor::data->toString(), LevelData(water).toString());
    EXPECT_EQ(Editor::undoStack.size(), 2u) << "recorded over the level the editor had";
    EXPECT_FALSE(G::linkedLevel);
    (void)level;

    // Solved, E (the row that still offers the editor) leads there too.
    TearDown();
    SetUp();
    startEditor(970, 600, {{"windowed", true}}, {"leveldata=" + water});
    move(RIGHT);
    move(RIGHT);
    move(RIGHT);
    ASSERT_TRUE(current().completed);
    update(45);
    tap(KEY_E);
    update(2);
    ASSERT_TRUE(world());
    EXPECT_EQ(Editor::getTile(1, 1), PLAYER_H) << "the editor holds the level as it was given";

    TearDown();
    SetUp();
    testing::internal::CaptureStderr();
    startEditor(970, 600, {{"windowed", true}}, {"leveldata=garbage"});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(world());
    ASSERT_TRUE(Editor::copyMessage);
    EXPECT_EQ(Editor::copyMessage->get_text(), Editor::UNREADABLE_LINK_NOTICE);
    EXPECT_EQ(Editor::copyMessage->get_alpha(), 1) << "shown in the window, long enough to read";
    EXPECT_EQ(Editor::buttons.size(), 5u);
}

// A solved level outside the campaign, an editor test play or a launched
// level, has no map to continue to: both keep the first row that offers
// the editor, its key leads there, and so do the pad's undo and reset, as
// its leave keys everywhere; "select" does nothing in either.
TEST_F(EditorBasics, ASolvedLevelOutsideTheCampaignNamesAKeyThatWorks) {
    const std::string water = levelString(WATER);
    struct Case {
        bool launched;
        const char* leaveBy;
        int padButton; // -1: the key E
    };
    for (const Case& c : {Case{false, "E", -1}, Case{true, "E", -1},
                          Case{false, "the pad's undo", platform::Gamepad::BUTTON_B},
                          Case{true, "the pad's undo", platform::Gamepad::BUTTON_B},
                          Case{false, "the pad's reset", platform::Gamepad::BUTTON_Y},
                          Case{true, "the pad's reset", platform::Gamepad::BUTTON_Y}}) {
        SCOPED_TRACE(std::string(c.launched ? "a launched level" : "a test play") + ", left by " + c.leaveBy);
        TearDown();
        SetUp();
        if (c.launched) {
            startEditor(970, 600, {{"windowed", true}}, {"leveldata=" + water});
        } else {
            startEditor();
            loadLevel(water);
            tap(KEY_E);
            update(2);
        }
        Level& level = current();
        ASSERT_EQ(level.id, 0);
        for (int i = 0; i < 3; ++i) move(RIGHT);
        ASSERT_TRUE(level.completed);
        update(60);
        ASSERT_TRUE(level.results);
        const platform::TextField& first = *level.history->promptsKeyboard.at(0);
        EXPECT_EQ(first.text(), "E: Edit");
        EXPECT_GT(first.alpha(), 0.99) << "still shown";
        EXPECT_TRUE(level.history->promptsKeyboardLayer->visible());
        tap(SELECT);
        update(2);
        EXPECT_EQ(&current(), &level) << "\"select\" leads nowhere, and says nothing";
        if (c.padButton < 0) {
            tap(KEY_E);
        } else {
            EXPECT_LT(level.history->promptsKeyboard.at(1)->alpha(), 0.99) << "no reset row to take the key";
            const auto pad = platform::Gamepad::connect(7001, "pad");
            pad->dispatchButton(c.padButton, true);
            update();
            pad->dispatchButton(c.padButton, false);
            ASSERT_TRUE(Gamepad::active);
            platform::Gamepad::disconnect(7001);
        }
        update(2);
        ASSERT_TRUE(world());
        EXPECT_EQ(Editor::getTile(1, 1), PLAYER_H) << "holding the level as it was played from";
    }
}

TEST_F(EditorBasics, APastedLevelLoadsIntoTheEditorAndMainsClearHandlerClearsIt) {
    startEditor();
    const std::string water = levelString(WATER);
    Main::parseLevelPack(water);
    update(2);
    ASSERT_TRUE(world());
    EXPECT_EQ(Editor::getTile(1, 1), PLAYER_H);
    EXPECT_EQ(Editor::undoStack.size(), 2u);
    Main::clearHandler();
    update();
    EXPECT_EQ(cellsOf(WALL), 100);
    EXPECT_EQ(Editor::undoStack.size(), 3u);
}

} // namespace
