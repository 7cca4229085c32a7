#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "engine/FP.h"
#include "engine/IntMath.h"
#include "engine/Screen.h"
#include "engine/graphics/Spritemap.h"
#include "engine/graphics/Stamp.h"
#include "engine/graphics/Text.h"
#include "engine/graphics/Tilemap.h"
#include "engine/utils/Draw.h"
#include "engine/utils/Input.h"
#include "engine/utils/Key.h"
#include "widgets/Button.h"
#include "platform/Stage.h"
#include "puzzle/Editor.h"
#include "shell/MyInput.h"
#include "rules/Board.h"
#include "shell/CopyPaste.h"
#include "shell/G.h"
#include "shell/Navigation.h"

using net::reruveruz::FP;
using net::reruveruz::roundHalfUp;
using net::reruveruz::utils::Draw;
using net::reruveruz::utils::Input;
using net::reruveruz::utils::Key;

namespace {

constexpr int SIZE = rules::Board::SIZE; // the grid the editor paints
// Holding undo or redo repeats once the count passes REPEAT_AT (after 36
// updates), then every REPEAT_AT - REPEAT_FROM + 1 (11) updates.
constexpr int REPEAT_AT = 35;
constexpr int REPEAT_FROM = 25;
constexpr int BUTTON_CLEAR = 1, BUTTON_UNDO = 2, BUTTON_REDO = 3;

int brush() { return Editor::editTile->get_frame(); }

bool allWall() {
    for (int x = 0; x < SIZE; ++x)
        for (int y = 0; y < SIZE; ++y)
            if (Editor::getTile(x, y) != 0)
                return false;
    return true;
}

// The walls among the four cells around corner (h, v).
int wallsAround(int h, int v) {
    int walls = 0;
    for (int i = h - 1; i <= h; ++i)
        for (int j = v - 1; j <= v; ++j)
            walls += Editor::getTile(i, j) == 0 ? 1 : 0;
    return walls;
}

// The palette cell under a point given relative to the palette: the cell
// that holds the point. Below the palette (the margin under it, the hover
// area beyond the window) is its bottom row.
void paletteCell(double localX, double localY, int& column, int& row) {
    const int columns = Editor::paletteMap->get_columns(), rows = Editor::paletteMap->get_rows();
    column = std::clamp(static_cast<int>(std::floor(localX / G::TW)), 0, columns - 1);
    row = std::clamp(static_cast<int>(std::floor(localY / G::TW)), 0, rows - 1);
}

bool heldOn(size_t index) {
    return index < Editor::buttons.size() && Input::mouseDown && Button::lastPressed == Editor::buttons[index].get() &&
           Editor::buttons[index]->over;
}

} // namespace

void Editor::begin() {
    drawPictures();
    layOut();
    CopyPaste::data = data->toString();
    for (const auto& button : buttons)
        add(button);
    G::linkedLevel.reset();
    if (!pendingNotice.empty()) {
        // Long enough to be read before it fades.
        showNotice(pendingNotice, 240);
        pendingNotice.clear();
    }
}

void Editor::end() {
    for (const auto& button : buttons)
        remove(button);
    restoreView();
}

void Editor::restoreView() {
    if (FP::screen) {
        FP::screen->set_scale(1);
        FP::screen->set_smoothing(false);
    }
    if (FP::stage && (FP::width != FP::stage->stageWidth() || FP::height != FP::stage->stageHeight()))
        FP::resize(FP::stage->stageWidth(), FP::stage->stageHeight());
    viewScale = 1;
}

void Editor::layOut() {
    // The grid fills the window's shorter side, as a level's board does,
    // and the game's size becomes the window's in view pixels.
    const int windowW = FP::stage ? FP::stage->stageWidth() : FP::width;
    const int windowH = FP::stage ? FP::stage->stageHeight() : FP::height;
    if (windowW <= 0 || windowH <= 0)
        return;
    viewScale = std::min(windowW, windowH) / static_cast<double>(GRID);
    const int w = static_cast<int>(std::ceil(windowW / viewScale));
    const int h = static_cast<int>(std::ceil(windowH / viewScale));
    if (FP::width != w || FP::height != h)
        FP::resize(w, h);
    if (FP::screen) {
        FP::screen->set_scale(viewScale);
        // A view drawn larger or smaller than its pixels is smoothed, not
        // left blocky.
        FP::screen->set_smoothing(viewScale != 1);
    }

    // The grid in the middle of the screen. The camera moves instead of the
    // grid, so world pixels stay level pixels and the cell under the
    // pointer is the world point under it.
    const int gridX = (w - GRID) / 2;
    const int gridY = std::max(0, (h - GRID) / 2);
    FP::camera->setTo(-gridX, -gridY);

    // The buttons in a row along the grid's top: above it where there is
    // room, else over its outer ring of walls, which is never painted.
    double x = gridX;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Button& b = *buttons[i];
        if (i == 4)
            x += G::TW; // Share stands apart
        b.x = x;
        b.y = gridY >= b.height ? gridY - b.height : 0;
        x += b.width;
    }
    if (palette) {
        palette->x = std::trunc((w - palette->width) / 2.0);
        palette->y = paletteY(paletteOpen);
    }
    placeNotice();
}

double Editor::paletteY(bool open) {
    // Shut, a strip of its top row shows at the bottom edge; open, its three
    // rows and the edge of its backdrop stand a margin above it.
    const double shown = open ? 3 * G::TW + PALETTE_EDGE + MARGIN : 0.75 * G::TW;
    return std::floor(FP::height - shown + 0.5);
}

void Editor::placeNotice() {
    if (!copyMessage)
        return;
    // On the buttons' row, after the last of them: over the grid's outer
    // ring and the room beside the grid, never over a cell that can hold
    // an atom. A window too narrow even for its smallest size has it end
    // at its right edge.
    double x = FP::width / 2.0;
    double middle = G::TW / 2.0;
    if (!buttons.empty()) {
        const Button& last = *buttons.back();
        x = last.x + last.width + MARGIN;
        middle = last.y + last.height / 2.0;
    }
    // Set smaller where a long notice would run past the window's edge.
    fitNotice(*copyMessage, FP::width - MARGIN - x);
    x = std::min(x, FP::width - MARGIN - copyMessage->get_textWidth());
    copyMessage->x = std::floor(std::max(0.0, x));
    copyMessage->y = std::floor(middle - copyMessage->get_height() / 2.0);
}

void Editor::fitNotice(net::reruveruz::graphics::Text& notice, double room) {
    // On one line, from its full size down; the box follows the words, not
    // the box of an earlier notice broken over lines.
    notice.set_wordWrap(false);
    notice.set_width(0);
    notice.set_height(0);
    int size = NOTICE_SIZE;
    notice.set_size(size);
    while (size > NOTICE_LEAST_SIZE && notice.get_textWidth() > room)
        notice.set_size(--size);
    if (notice.get_textWidth() <= room)
        return;
    // Too long even at the least size (a window no wider than the grid has
    // little room beside the buttons): broken over lines at the room's
    // width, at the largest size whose lines keep to the buttons' row.
    notice.set_wordWrap(true);
    for (size = NOTICE_SIZE;; --size) {
        notice.set_size(size);
        notice.set_width(static_cast<int32_t>(std::max(1.0, std::floor(room))));
        notice.set_height(0);
        if (size <= NOTICE_LEAST_SIZE || notice.get_textHeight() <= G::TW - 2 * MARGIN)
            break;
    }
}

void Editor::brushTarget(double worldX, double worldY, int& h, int& v) {
    if (tileMode) {
        // The cell that holds the pointer.
        h = static_cast<int>(std::floor(worldX / G::TW));
        v = static_cast<int>(std::floor(worldY / G::TW));
    } else {
        // The corner nearest to it.
        h = static_cast<int>(std::floor(worldX / G::TW + 0.5));
        v = static_cast<int>(std::floor(worldY / G::TW + 0.5));
    }
}

void Editor::update() {
    G::fromEditor = true;
    if (buttons.size() > BUTTON_REDO) {
        buttons[BUTTON_CLEAR]->disabled = allWall();
        buttons[BUTTON_UNDO]->disabled = undoStack.size() < 2;
        buttons[BUTTON_REDO]->disabled = redoStack.empty();
    }
    Input::mouseCursor = "arrow";

    if (Input::pressed(Key::SPACE) && !Input::mouseDown)
        togglePalette();
    if (Input::check(Key::SHIFT) && Input::pressed(Key::ESCAPE)) {
        clear();
        return;
    }
    if (Input::pressed(Key::ESCAPE) && !G::justEditor) {
        restoreView(); // the map is laid out for the window as it is
        Navigation::openMap();
        return;
    }
    if (Input::pressed(Key::E)) {
        testLevel();
        return;
    }

    updateUndoRedo();
    for (const auto& button : buttons)
        button->update();

    for (int n = 0; n <= 9; ++n) {
        if (Input::pressed(Key::DIGIT_1 + n)) {
            editTile->set_frame(n);
            tileMode = true;
        }
    }

    int h = 0, v = 0;
    brushTarget(get_mouseX(), get_mouseY(), h, v);

    bool over = palette->collidable &&
                palette->collidePoint(palette->x, palette->y, Input::get_mouseX(), Input::get_mouseY());
    if (Input::mouseDown && !Input::mousePressed && !paletteClicked)
        over = false;

    if (!paletteForceState)
        paletteOpen = over;
    else if (over == paletteOpen)
        paletteForceState = false;

    const double target = paletteY(paletteOpen);
    if (std::abs(palette->y - target) < 2)
        palette->y = target;
    else
        palette->y += (target - palette->y) * 0.3;

    // Over the palette or a button the brush is not drawn: it would hide
    // the hint under the button.
    const bool overButton = std::any_of(buttons.begin(), buttons.end(), [](const auto& b) { return b->over; });
    // The brush's strength is worked out first and set once: each change
    // of it tints the brush's picture anew.
    double brushAlpha = 0;
    if (over || overButton) {
        if (over)
            Input::mouseCursor = "button";
    } else {
        editTile->x = h * G::TW;
        editTile->y = v * G::TW;
        const double origin = tileMode ? 0 : G::TW / 2.0;
        editTile->originX = editTile->originY = origin;
        brushAlpha = tileMode ? 0.5 : 0.7;
    }

    int pickX = 0, pickY = 0;
    if (over) {
        paletteCell(Input::get_mouseX() - palette->x, Input::get_mouseY() - palette->y, pickX, pickY);
        paletteMouseover->x = pickX * G::TW;
        paletteMouseover->y = pickY * G::TW;
    } else {
        for (int column = 0; column < paletteMap->get_columns(); ++column)
            for (int row = 0; row < paletteMap->get_rows(); ++row)
                if (paletteMap->getTile(column, row) == brush()) {
                    paletteMouseover->x = column * G::TW;
                    paletteMouseover->y = row * G::TW;
                }
    }

    if (!over && !overButton) {
        if (!tileMode) {
            if (wallsAround(h, v) > (brush() == 13 ? 0 : 1))
                brushAlpha = 0.2;
            if (h < 1 || h > 9 || v < 1 || v > 9)
                brushAlpha = 0;
        } else if (h < 1 || h > 8 || v < 1 || v > 8) {
            brushAlpha = 0;
        }
    }
    editTile->set_alpha(brushAlpha);

    if (Input::mouseDown || Input::mousePressed) {
        paletteOpen = false;
        if (over && Input::mousePressed) {
            const int code = GetTile(*paletteMap, pickX, pickY);
            editTile->set_frame(code);
            tileMode = code <= 10 || code >= 15;
            paletteClicked = paletteForceState = true;
        } else if (!over && !paletteClicked && editTile->get_alpha() > 0.4 && !Button::lastPressed) {
            // A press a button took is the button's, not a stroke.
            const int code = brush();
            if (tileMode) {
                if (getTile(h, v) != code) {
                    tiles->setTile(h, v, code);
                    if (code == 0)
                        removeDuds();
                    changed();
                }
            } else {
                for (auto* list : {&data->splitters, &data->bonders, &data->rotators})
                    removeThingsAtPosition(*list, h, v);
                const CornerPoint at{static_cast<double>(h), static_cast<double>(v)};
                if (code == 12)
                    data->splitters.push_back(at);
                else if (code == 13)
                    data->bonders.push_back(at);
                else if (code == 14)
                    data->rotators.push_back(at);
                changed();
            }
        }
    } else {
        paletteClicked = false;
    }

    const int dx = MyInput::pressedDX, dy = MyInput::pressedDY;
    if (dx != 0 || (dy != 0 && Input::check(Key::SHIFT)))
        shift(dx, dy);
}

void Editor::updateUndoRedo() {
    if (Input::pressed(Key::Z)) {
        undo();
        return;
    }
    if (Input::pressed(Key::Y)) {
        redo();
        return;
    }
    const bool z = Input::check(Key::Z), y = Input::check(Key::Y);
    int d = (z ? 1 : 0) - (y ? 1 : 0);
    if (z == y)
        d = heldOn(BUTTON_UNDO) ? 1 : heldOn(BUTTON_REDO) ? -1 : 0;
    if (d != 0 && (repeatUndo == 0 || (d > 0) == (repeatUndo > 0)))
        repeatUndo += d;
    else
        repeatUndo = 0;
    if (repeatUndo > REPEAT_AT) {
        undo();
        repeatUndo = REPEAT_FROM;
    } else if (repeatUndo < -REPEAT_AT) {
        redo();
        repeatUndo = -REPEAT_FROM;
    }
}

void Editor::render() {
    Draw::graphic(*tiles);
    if (tileMode)
        Draw::graphic(*editTile);
    const std::pair<std::vector<CornerPoint>*, int> pieces[] = {
        {&data->splitters, 12}, {&data->bonders, 13}, {&data->rotators, 14}};
    for (const auto& [list, frame] : pieces) {
        cornerImage->set_frame(frame);
        for (const CornerPoint& p : *list)
            Draw::graphic(*cornerImage, static_cast<int32_t>(roundHalfUp(G::TW * p.x)),
                          static_cast<int32_t>(roundHalfUp(G::TW * p.y)));
    }
    if (!tileMode)
        Draw::graphic(*editTile);
    Draw::entity(*palette, static_cast<int32_t>(roundHalfUp(palette->x)),
                 static_cast<int32_t>(roundHalfUp(palette->y)));
    drawHintPlates();
    World::render();
}

void Editor::drawHintPlates() {
    // A hint shows under its button, over whatever the grid holds there,
    // in the light colour of a button under the pointer: a dark plate
    // beneath it keeps it readable.
    for (const auto& button : buttons) {
        const auto& hint = button->hint;
        if (!hint || !button->hintGraphic || !button->hintGraphic->visible)
            continue;
        // The hint ends with an empty line, which needs no plate.
        const std::string& text = hint->get_text();
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const bool lastEmpty = text.ends_with("\n ");
        const double lineHeight = (hint->get_textHeight() - 4.0) / lines;
        const double height = 4 + lineHeight * (lastEmpty ? lines - 1 : lines);
        // The buttons do not scroll: their places are on the screen.
        Draw::rect(button->x + hint->x - hint->originX - HINT_PAD + FP::camera->x,
                   button->y + hint->y - HINT_PAD + FP::camera->y, hint->get_textWidth() + 2 * HINT_PAD,
                   height + 2 * HINT_PAD, HINT_PLATE_COLOR, HINT_PLATE_ALPHA);
    }
}
