#pragma once

// A running editor-only game (or a desktop game that reaches the editor),
// with the pointer and keys to paint with.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Screen.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Text.h"
#include "engine/graphics/Tilemap.h"
#include "engine/utils/Input.h"
#include "widgets/Button.h"
#include "platform/MouseEvent.h"
#include "puzzle/Editor.h"
#include "puzzle/level_fixture.h"

namespace editortest {

using namespace leveltest;
using nlohmann::json;
constexpr int SHIFT = 16, KEY_E = 69, KEY_Y = 89, KEY_Z = 90, SPACE = 32;
// Brush codes.
constexpr int WALL = 0, FLOOR = 5, H = 1, O = 2, PLAYER_H = 6, ERASER = 11, SPLITTER = 12, BONDER = 13,
              ROTATOR = 14;

class EditorTest : public LevelTest {
protected:
    // The editor-only game in a window of the given size (with a launched
    // level, that level).
    void SetUp() override {
        LevelTest::SetUp();
        // The Share button's stage listener belongs to each run's own stage.
        Button::addedListener = false;
        Button::lastPressed = nullptr;
    }

    void startEditor(int width = 970, int height = 600, json store = {{"windowed", true}},
                        std::vector<std::string> arguments = {"editor=1"}) {
        writeStore(store);
        main = &startGame(arguments, width, height);
        advance(20);
        // Main reads the directions itself (probing with an arrow key would
        // shift the editor's level).
        mainRunsMyInput = true;
        update();
    }

    Editor& editor() {
        // The current world, or a failure naming it.
        auto* e = world();
        if (!e) throw std::runtime_error("the current world is not the editor");
        return *e;
    }

    // A level of the fixture's pictures loaded into the editor as one edit.
    void loadLevel(const std::string& text) {
        ASSERT_TRUE(Editor::load(text, "the test's level"));
        update();
    }

    // Where a point of the screen (the view's own pixels) lies on the stage.
    platform::Point stagePoint(double screenX, double screenY) const {
        return {screenX * Editor::viewScale, screenY * Editor::viewScale};
    }
    // Where a point of the world (level pixels) lies on the stage.
    platform::Point worldToStage(double x, double y) const {
        return stagePoint(x - FP::camera->x, y - FP::camera->y);
    }
    platform::Point cellPoint(int column, int row, double dx = 30, double dy = 30) const {
        return worldToStage(column * 60 + dx, row * 60 + dy);
    }
    platform::Point cornerPoint(int h, int v) const { return worldToStage(h * 60.0, v * 60.0); }

    void moveTo(const platform::Point& p) {
        stage->dispatchMouse(platform::MouseEvent::MOUSE_MOVE, p.x, p.y, pointerDown);
        update();
    }
    void mouseDown(const platform::Point& p) {
        pointerDown = true;
        stage->dispatchMouse(platform::MouseEvent::MOUSE_DOWN, p.x, p.y, true);
        update();
    }
    void mouseUp(const platform::Point& p) {
        pointerDown = false;
        stage->dispatchMouse(platform::MouseEvent::MOUSE_UP, p.x, p.y, false);
        update();
    }
    void click(const platform::Point& p) {
        moveTo(p);
        mouseDown(p);
        mouseUp(p);
    }

    // The palette cell holding a code, as a stage point, once the palette
    // has opened under the pointer.
    platform::Point paletteCell(int code) {
        moveTo(stagePoint(Editor::palette->x + 5, FP::height - 5)); // hover: it opens
        update(30);
        for (int column = 0; column < 7; ++column)
            for (int row = 0; row < 3; ++row)
                if (Editor::paletteMap->getTile(column, row) == code)
                    return stagePoint(Editor::palette->x + column * 60 + 30, Editor::palette->y + row * 60 + 30);
        throw std::runtime_error("no palette cell holds " + std::to_string(code));
    }
    // Picks a brush from the palette, then moves the pointer off it.
    void pick(int code) {
        click(paletteCell(code));
        moveTo(cellPoint(4, 4));
        update(30);
    }
    void paint(int column, int row) { click(cellPoint(column, row)); }
    void place(int h, int v) { click(cornerPoint(h, v)); }

    int brush() const { return Editor::editTile->get_frame(); }
    double brushAlpha() const { return Editor::editTile->get_alpha(); }
    LevelData recorded() const { return LevelData(Editor::undoStack.back()); }

    bool pointerDown = false;
};

} // namespace editortest
