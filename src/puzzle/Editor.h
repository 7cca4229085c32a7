#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/CornerPoint.h"
#include "engine/World.h"
#include "shell/GameScreen.h"
#include "widgets/Button.h"

class LevelData;

namespace net::reruveruz {
class Entity;
class Tween;
namespace graphics {
class Spritemap;
class Stamp;
class Text;
class Tilemap;
} // namespace graphics
} // namespace net::reruveruz

// The level editor: a 10 × 10 grid of tile codes with splitters, bonders and
// rotators on the cell corners, painted with a brush picked from a palette,
// shifted with the direction keys, undone and redone, test-played and, in an
// editor-only run, shared as a link.
//
// Its state is static and lives for the whole run (made once by init); an
// Editor world is only a view on it, made anew whenever the editor is
// entered, so the level, the brush and the history are the same each time.
// The parts are spread over Editor.cpp (the level and its history),
// EditorUpdate.cpp (pointer, keys, drawing, placement on the screen) and
// EditorGraphics.cpp (the tile sheet, the palette and the buttons).
class Editor : public net::reruveruz::World, public GameScreen {
public:
    Editor();
    ~Editor() override;

    void update() override;
    void begin() override;
    void end() override;
    void render() override;

    // As a screen of the game: the pointer is the brush; a new window size
    // lays the editor out again.
    bool worksWithPointer() const override { return true; }
    void resized() override { layOut(); }
    // The developer's commands: the editor's level is cleared, and a pasted
    // level string is taken into it (the editor keeps its level when the
    // text is none).
    void restartLevel() override;
    bool takeLevelText(const std::string& text) override;

    // ---- The level and its history (Editor.cpp) ----
    // Once per run, after the store and the language.
    static void init();
    // Records an edit: the grid goes into the level (or, fromData, the level
    // into the grid), the level string into the store's "editState", and a
    // new string onto the undo list.
    static void changed(bool fromData = false);
    static void setTile(int column, int row, int code);
    static int getTile(int column, int row);
    static int GetTile(const net::reruveruz::graphics::Tilemap& map, int column, int row);
    // Everything wall, no corner pieces.
    static void s_clear();
    void clear() { s_clear(); }
    static void undo();
    static void redo();
    static void testLevel();
    static void getShareLink();
    // The Share button of an editor-only run, with these options for its
    // colours: a word padded to the height of a cell that copies the link
    // inside the pointer's own press (the clipboard wants a real gesture).
    static std::shared_ptr<Button> makeShareButton(Button::Options options = {});
    // The link getShareLink copies.
    static std::string shareLink();
    // Drops the pieces with more walls around them than they allow: bonders
    // none, splitters and rotators one.
    static void removeDuds();
    static void removeDuds(std::vector<CornerPoint>& points, int wallLimit = 1);
    static void removeThingsAtPosition(std::vector<CornerPoint>& points, double x, double y);
    // Moves the level by whole cells; the outer ring stays wall.
    static void shift(int dx, int dy);
    static void togglePalette();
    static std::string getWorldData();
    static void setWorldData(const std::string& text);
    // Reads a level string into the editor's level and records it. A text
    // that is no level string changes nothing (traced, naming `source`).
    static bool load(const std::string& text, const std::string& source);
    // Opens the editor, on `level` when one is given (the way back from a
    // level, a launched level).
    static void open(const std::shared_ptr<LevelData>& level = nullptr);
    // A one-line notice in the middle of the screen that fades after
    // `hold` updates (the copied link, a link that could not be read).
    static void showNotice(const std::string& text, int hold = 0);

    // ---- Pointer, keys and drawing (EditorUpdate.cpp) ----
    void updateUndoRedo();
    // Fits the view to the window: the grid centred and scaled to fill the
    // window's shorter side, the buttons along its top, the palette at the
    // bottom edge.
    static void layOut();
    // Where the palette rests, shut or open.
    static double paletteY(bool open);
    // Puts the notice beside the buttons, clear of the cells.
    static void placeNotice();
    // Sets a notice's size: its own, or smaller down to the least, until
    // it fits `room` pixels across; still too long, it is broken over lines
    // that wide.
    static void fitNotice(net::reruveruz::graphics::Text& notice, double room);
    // Dark plates under the hints on show.
    static void drawHintPlates();
    // Puts the game back to the window's size and scale, for other screens.
    static void restoreView();
    // The cell (tile mode) or corner (corner mode) under a point of the world.
    static void brushTarget(double worldX, double worldY, int& h, int& v);

    // ---- Pictures (EditorGraphics.cpp) ----
    // Once, as the editor first shows: the tile sheet, the brush, the piece
    // picture and the buttons.
    static void drawPictures();
    // Draws every tile into the sheet G::tilesGfx.
    static void updateTileGraphics();
    static void createPalette();
    static void addButtons();

    // The hold counter of the undo and redo keys and buttons.
    int repeatUndo = 0;

    static inline std::shared_ptr<LevelData> data;
    static inline std::shared_ptr<net::reruveruz::graphics::Tilemap> tiles;
    static inline std::shared_ptr<net::reruveruz::graphics::Spritemap> editTile;
    static inline bool tileMode = true;
    static inline std::shared_ptr<net::reruveruz::Entity> palette;
    static inline std::shared_ptr<net::reruveruz::graphics::Tilemap> paletteMap;
    static inline std::shared_ptr<net::reruveruz::graphics::Stamp> paletteMouseover;
    static inline bool paletteOpen = false;
    static inline bool paletteForceState = false;
    static inline bool paletteClicked = false;
    static inline std::shared_ptr<net::reruveruz::graphics::Spritemap> cornerImage;
    // Test, Clear, Undo, Redo and, in an editor-only run, Share.
    static inline std::vector<std::shared_ptr<Button>> buttons;
    static inline std::vector<std::string> undoStack;
    static inline std::vector<std::string> redoStack;
    static inline std::shared_ptr<net::reruveruz::graphics::Text> copyMessage;
    static inline std::shared_ptr<net::reruveruz::Entity> copyMessageE;
    static inline std::shared_ptr<net::reruveruz::Tween> copyMessageTween;
    // A notice for the next editor world to show as it begins.
    static inline std::string pendingNotice;
    static inline bool picturesDrawn = false;
    // The view's scale: the window's shorter side over the grid's.
    static inline double viewScale = 1;

    static constexpr const char* PALETTE_LAYOUT = "19,1,2,3,4,15,17\n20,6,7,8,9,16,18\n0,5,10,11,12,13,14";
    static constexpr const char* COPIED_NOTICE = "Level URL copied to clipboard!";
    static constexpr const char* UNREADABLE_LINK_NOTICE = "The level link could not be read.";
    // The grid's side in world pixels.
    static constexpr int GRID = 10 * 60;
    // The palette's backdrop reaches this far beyond its cells.
    static constexpr double PALETTE_EDGE = 2;
    // The least room, in view pixels, between the open palette and the
    // window's edge, and round the notice.
    static constexpr double MARGIN = 6;
    static constexpr uint32_t HINT_PLATE_COLOR = 0x202020;
    static constexpr double HINT_PLATE_ALPHA = 0.85;
    static constexpr double HINT_PAD = 4;
    static constexpr int NOTICE_SIZE = 25;
    static constexpr int NOTICE_LEAST_SIZE = 14;

    // Puts every static back as before init (tests).
    static void reset();
};
