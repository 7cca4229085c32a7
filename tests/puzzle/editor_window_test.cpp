// The editor from end to end in a real window on the virtual clock, driven
// by pointer and key events: a small water level is painted with a splitter,
// shifted, undone and redone, test-played to its solve and left back into
// the editor, shared as a link on the system clipboard, and the link given
// to a new start as its "leveldata" opens the same level. With
// QUORVANE_SCREENSHOT_DIR naming a folder, the editor is photographed with
// its palette shut and open.

#include <cstdlib>

#include "levelselect/ResultsScreen.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/clipboard_lock.h"
#include "puzzle/editor_fixture.h"
#include "rules/Solver.h"
#include "shell/CopyPaste.h"
#include "shell/WebAddresses.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

class EditorWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: the system clipboard lives there";
        assets = shelltest::builtAssets();
        if (!fs::exists(assets / "images/buttons.png") || !fs::exists(assets / "text/language.txt"))
            GTEST_SKIP() << "the game's assets are not built beside the tests";
        platform::Assets::setRoot(assets.string());
        LevelData::assetFolder = assets.string();
        Level::makeResults = [](Level& level) { return std::make_shared<ResultsScreen>(&level); };
    }

    void openWindow(int width, int height, const std::vector<std::string>& arguments) {
        stage = testsupport::openWindow({.title = "editor test", .width = width, .height = height, .vsync = false});
        startEditor(width, height, {{"windowed", true}}, arguments);
    }

    // Two rows of floor, water across the upper one, a splitter below it.
    void paintWater() {
        pick(FLOOR);
        drag(2, 6, 4);
        drag(2, 6, 5);
        pick(PLAYER_H);
        paint(2, 4);
        pick(O);
        paint(4, 4);
        pick(H);
        paint(6, 4);
        pick(SPLITTER);
        place(3, 5);
    }

    // Drags the brush across a row of cells.
    void drag(int fromColumn, int toColumn, int row) {
        mouseDown(cellPoint(fromColumn, row));
        for (int c = fromColumn + 1; c <= toColumn; ++c)
            moveTo(cellPoint(c, row));
        mouseUp(cellPoint(toColumn, row));
    }

    fs::path assets;
};

TEST_F(EditorWindow, PaintShiftUndoTestPlayShareAndOpenTheLink) {
    ClipboardLock clipboard; // its Share button copies the link
    openWindow(970, 600, {"editor=1"});
    shoot("editor-970x600-shut");

    paintWater();
    moveTo(stagePoint(Editor::palette->x + 5, FP::height - 5));
    update(30);
    shoot("editor-970x600-open");
    moveTo(cellPoint(4, 7));

    const std::string painted = Editor::undoStack.back();
    {
        const LevelData level(painted);
        EXPECT_EQ(level.tiles->get(2, 4), PLAYER_H);
        EXPECT_EQ(level.tiles->get(4, 4), O);
        EXPECT_EQ(level.tiles->get(6, 4), H);
        EXPECT_EQ(level.tiles->get(5, 5), FLOOR);
        EXPECT_EQ(level.splitters, (std::vector<CornerPoint>{{3, 5}}));
    }

    // Shifted one cell right, undone, redone.
    tap(RIGHT);
    update();
    const std::string shifted = Editor::undoStack.back();
    EXPECT_EQ(Editor::getTile(3, 4), PLAYER_H);
    EXPECT_EQ(LevelData(shifted).splitters, (std::vector<CornerPoint>{{4, 5}}));
    tap(KEY_Z);
    update();
    EXPECT_EQ(Editor::data->toString(), painted);
    EXPECT_EQ(Editor::getTile(2, 4), PLAYER_H);
    tap(KEY_Y);
    update();
    EXPECT_EQ(Editor::data->toString(), shifted);
    const size_t entries = Editor::undoStack.size();

    // Test play: E, two steps right make water.
    tap(KEY_E);
    update(2);
    Level& level = current();
    EXPECT_EQ(level.id, 0);
    EXPECT_EQ(level.label(), "Testing");
    EXPECT_EQ(CopyPaste::data, shifted) << "the level offers its string to a copy command";
    const rules::Solver::Result solution = rules::Solver::solve(*level.board);
    ASSERT_EQ(solution.status, rules::Solver::Status::SOLVED);
    EXPECT_EQ(solution.moves, "RR");
    for (char m : solution.moves)
        move(keyOf(m));
    ASSERT_TRUE(level.completed);
    for (int i = 0; i < 100 && !level.results; ++i)
        update();
    EXPECT_TRUE(level.results);
    EXPECT_TRUE(G::saveData->completed.empty()) << "a test play records no completion";

    // "exit" goes back to the editor with the level it played.
    tap(EXIT);
    update(2);
    ASSERT_TRUE(world());
    EXPECT_EQ(Editor::data->toString(), shifted);
    EXPECT_EQ(Editor::undoStack.size(), entries) << "the unchanged level adds no history entry";
    EXPECT_TRUE(G::fromEditor);

    // Share: the button fires from the pointer's own press.
    ASSERT_EQ(Editor::buttons.size(), 5u);
    Button& share = *Editor::buttons[4];
    click(stagePoint(share.x + share.width / 2, share.y + share.height / 2));
    ASSERT_TRUE(Editor::copyMessage);
    EXPECT_EQ(Editor::copyMessage->get_text(), Editor::COPIED_NOTICE);
    const std::string link = platform::Clipboard::getText();
    EXPECT_EQ(link, std::string(WebAddresses::SHARE_URL_PREFIX) + "editor.php?level=" + shifted);
    EXPECT_EQ(Editor::undoStack.size(), entries) << "the click on Share painted nothing";

    // A new run started with the link opens that level, played as level 0.
    TearDown();
    SetUp();
    openWindow(970, 600, {"leveldata=" + link});
    Level& launched = current();
    EXPECT_EQ(launched.id, 0);
    EXPECT_EQ(launched.src->toString(), shifted);
    EXPECT_EQ(launched.label(), "") << "a launched level shows no name";
    for (char m : solution.moves)
        move(keyOf(m));
    EXPECT_TRUE(launched.completed);
}

// One piece of each kind placed on a small water level, then the link
// copied from the Share button under the pointer, photographed for a person
// to see each piece on its corner, the hint on its plate and the notice
// beside the buttons.
TEST_F(EditorWindow, OnePieceOfEachKindThenTheLinkCopied) {
    ClipboardLock clipboard;
    openWindow(970, 600, {"editor=1"});
    paintWater();
    pick(ROTATOR);
    place(4, 5);
    pick(BONDER);
    place(5, 5);
    moveTo(cellPoint(9, 9));
    shoot("editor-970x600-pieces");
    const LevelData placed(Editor::undoStack.back());
    EXPECT_EQ(placed.splitters, (std::vector<CornerPoint>{{3, 5}}));
    EXPECT_EQ(placed.rotators, (std::vector<CornerPoint>{{4, 5}}));
    EXPECT_EQ(placed.bonders, (std::vector<CornerPoint>{{5, 5}}));

    Button& share = *Editor::buttons.at(4);
    click(stagePoint(share.x + share.width / 2, share.y + share.height - 4));
    ASSERT_TRUE(Editor::copyMessage);
    EXPECT_EQ(Editor::copyMessage->get_text(), Editor::COPIED_NOTICE);
    shoot("editor-970x600-copied");
}

TEST_F(EditorWindow, TheEditorFillsAFullHdScreen) {
    openWindow(1920, 1080, {"editor=1"});
    if (!testsupport::windowAsAsked(1920, 1080)) GTEST_SKIP() << "the display is smaller than full HD";
    EXPECT_DOUBLE_EQ(Editor::viewScale, 1.8) << "the grid is as high as the window";
    EXPECT_EQ(FP::width, 1067);
    EXPECT_EQ(FP::height, 600);
    // The grid in the middle, the buttons over its top ring, the palette
    // centred under it at the bottom edge.
    EXPECT_EQ(FP::camera->x, -233);
    EXPECT_EQ(FP::camera->y, 0);
    EXPECT_EQ(Editor::buttons[0]->x, 233);
    EXPECT_EQ(Editor::buttons[0]->y, 0);
    EXPECT_EQ(Editor::palette->x, 323);
    EXPECT_EQ(Editor::palette->y, 600 - 45);
    shoot("editor-1920x1080-shut");
    moveTo(stagePoint(Editor::palette->x + 5, FP::height - 5));
    update(30);
    EXPECT_EQ(Editor::palette->y, 600 - 180 - Editor::PALETTE_EDGE - Editor::MARGIN);
    shoot("editor-1920x1080-open");
}

} // namespace
