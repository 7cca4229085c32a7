#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/CellGrid.h"
#include "data/MapContext.h"
#include "engine/World.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"
#include "puzzle/Level.h"

class Button;
class LevelButton;
namespace platform {
class Bitmap;
class BitmapData;
class Shape;
}
struct LevelDataLevelPack;

namespace net::reruveruz {
class Entity;
class Tween;
namespace graphics {
class Image;
class Text;
} // namespace graphics
} // namespace net::reruveruz

// The room of one level pack on the desktop campaign map: a world that
// turns the pack's layout into level buttons, one per non-empty cell, and
// holds the keyboard cursor, the camera, the level-name line, the zoom into
// and out of a level and the unlock and reveal animations. `Menu` hosts the
// room of the campaign and forwards its update and drawing to it.
//
// Its operations are spread over six files: LevelPack.cpp (building),
// LevelPackUpdate.cpp (cursor, camera, opening a level, leaving),
// LevelPackReturn.cpp (coming back from a level, unlocks and reveals),
// LevelPackRender.cpp (drawing, fades and door arrows), and for the
// developer's pack arranger LevelPackArranger.cpp (picking, placing, marking,
// doors, renaming) and LevelPackArrangerView.cpp (its camera and drawing).
//
// Every tween of the room runs on the engine's global tweener, so it goes on
// while the room is only hosted. Their callbacks hold the room weakly: a
// room that has ended is never touched by a tween that outlived it.
class LevelPack : public net::reruveruz::World, public std::enable_shared_from_this<LevelPack> {
public:
    using Image = net::reruveruz::graphics::Image;
    using Text = net::reruveruz::graphics::Text;
    using TweenPtr = std::shared_ptr<net::reruveruz::Tween>;

    explicit LevelPack(int id, LevelPack* parent = nullptr);
    ~LevelPack() override;

    void update() override;
    void begin() override;
    void end() override;
    void render() override;
    virtual void comeFrom(const std::shared_ptr<Level>& level);
    virtual bool isLevelCompleted(int id) const;

    // ---- Cursor, camera, opening and leaving (LevelPackUpdate.cpp) ----
    void updateKeyboardButton();
    // Where the keyboard cursor goes from cell (x, y) in direction (dx, dy):
    // the open button beside it, else the nearest open button on that side
    // that no walk over neighbouring open buttons reaches; null when there
    // is none.
    std::shared_ptr<LevelButton> nextOpenButton(int x, int y, int dx, int dy) const;
    void updateLevelNameInfo(int level);
    void updateCamera();
    void initCamera();
    void openLevel(const std::shared_ptr<Level>& level);
    void fadeOut(std::function<void()> callback);
    void cancelTransition();

    // ---- Coming back (LevelPackReturn.cpp) ----
    void comeFromMainMenu();
    void waveOverIslands(int fromX, int fromY);
    void comeFrom2(int fromX, int fromY, int toX, int toY);
    void comeFrom3(const std::shared_ptr<LevelButton>& b);
    void comeFrom4(const std::shared_ptr<LevelButton>& b);
    void comeFrom5(const std::shared_ptr<LevelButton>& b);
    void comeFrom6(int x, int y, const LevelButton& from);
    void goingToCongratsDisappear(int x, int y);

    // ---- Drawing (LevelPackRender.cpp) ----
    void renderExtra();
    void renderFade2();
    void renderArrows();
    // The arrow from the hidden cell (x, y) to its neighbour (nx, ny), whose
    // buttons are given (the neighbour's may be missing).
    bool skipArrows(const LevelButton& hidden, const LevelButton* neighbour, int x, int y, int nx, int ny) const;
    // Whether the hidden cell (x, y), with its neighbours left, right, above
    // and below, gets no arrows at all.
    bool skipsArrows(const LevelButton& hidden, const LevelButton* const around[4], int x, int y) const;
    // Whether an arrow may point from the hidden cell (x, y) into (nx, ny):
    // through a door, where the room has doors.
    bool arrowMayCross(int x, int y, int nx, int ny) const;
    // Whether the group shows once the reveals under way have ended.
    bool groupWillShow(int group) const;
    void renderArrows2(const LevelButton& hidden, const LevelButton* neighbour, int x, int y, int nx, int ny);
    // The arrow from the hidden cell (x, y) towards its neighbour
    // (x + dx, y + dy), in the grid's pixels (cell (0, 0) at the origin):
    // its base across the direction, on the hidden side of the cells'
    // border, and its tip away from the neighbour, into the hidden cell.
    // What the map draws and what the camera frames are this one triangle.
    struct ArrowTriangle {
        platform::Point base1, base2, tip;
    };
    ArrowTriangle arrowTriangle(int x, int y, int dx, int dy) const;

    // ---- Pack arranger (LevelPackArranger.cpp, LevelPackArrangerView.cpp) ----
    // The strip of levels (packs in the room of pack 0) not on the layout.
    void buildLevelList();
    // One arranger frame: its keys, the camera, the room and strip, the mouse.
    void updateArranger();
    void pick();
    void doPickUp(const std::shared_ptr<LevelButton>& b);
    void doDrop();
    void doPlace();
    void movePickedTo(int pack);
    void shiftAll(int dx, int dy);
    void updateLevelGridSize();
    void checkConnections();
    bool doEdgeStuff(bool draw);
    bool doBonusLevelsHeightStuff(bool draw);
    void beginRename();
    void updateRename();
    void cancelRename();
    void updateCameraEditing();
    void renderWalls();
    void renderPicked();
    // A door arrow across the border of two cells, its tip towards the
    // cell of the higher group.
    void drawDoor(int x1, int y1, int x2, int y2, uint32_t color, double alpha);
    // Moves the marked levels one cell (arrow keys), growing the grid as needed.
    void moveMarked(int dx, int dy);
    // Sets a layout cell in the room's grid and in the pack record alike.
    void setCell(int x, int y, int level);
    // Grows the layout to at least w x h cells, keeping every cell.
    void growGrid(int w, int h);
    // The level-pack text of the whole registry, put on the clipboard.
    static void changed();
    // The pack record shown, writable, or null.
    LevelDataLevelPack* packRecord();

    // The level number at a layout cell (0 outside or empty).
    int levelAt(int x, int y) const { return levelGrid.get(x, y); }
    // The room's button of the level at a layout cell, or null.
    std::shared_ptr<LevelButton> buttonAt(int x, int y) const;
    // The same button, borrowed (for the lookups of every frame).
    LevelButton* buttonIn(int x, int y) const;
    // The pack record shown, or null.
    const LevelDataLevelPack* pack() const;
    // Whether the pack has a door from cell a into cell b.
    bool hasDoor(int ax, int ay, int bx, int by) const;
    // What the unlock rule reads: the active slot, this run's modes and the
    // campaign cursor.
    static MapContext mapContext();
    static bool bonusLevelsVisible();

    // Fits the level-name line into the screen width and places it above
    // the bottom edge.
    void fitLevelName();

    // The box, in the grid's pixels, of the door arrows the room shows once
    // the reveals under way have ended (empty when it shows none): they lie
    // in hidden cells, outside the visible groups, and the camera takes
    // them in with the groups.
    platform::Rectangle arrowBounds;
    double maxCamX = 0;
    double maxCamY = 0;
    double cameraTargetX = 0;
    double cameraCurrentX = 0;
    double cameraTargetY = 0;
    double cameraCurrentY = 0;
    int levelsWide = 0;
    int levelsHigh = 0;
    int levelsStartX = 0;
    int levelsStartY = 0;
    double startX = 0;
    double startY = 0;
    // By level number; empty where the room has no button.
    std::vector<std::shared_ptr<LevelButton>> buttons;
    // The pack's layout: level number by cell, 0 for an empty cell.
    CellGrid levelGrid;
    double buttonSize;
    int moveTimer = 0;
    std::shared_ptr<Text> levelName;
    std::shared_ptr<Text> levelPackName;
    // Arranger: the button the mouse holds (the last of pickedList), the
    // buttons held in pick order, and the marked buttons.
    std::shared_ptr<LevelButton> picked;
    std::vector<std::shared_ptr<LevelButton>> pickedList;
    std::vector<std::shared_ptr<LevelButton>> marked;
    bool markedAdding = false;
    bool markedRemoving = false;
    // Arranger: the name shown beside the pointer.
    std::shared_ptr<Text> levelName2;
    // Arranger: 0, or the level whose name is being typed, or -1 for the pack.
    int renaming = 0;
    std::shared_ptr<Button> renameButton;
    // Arranger: the strip of levels that are not on the layout.
    std::shared_ptr<net::reruveruz::World> levelListWorld;
    int footerSize = 80;
    int levelListMaxX = 0;
    int footer = 0;
    int totalLevels = 0;
    int totalLevelsUnlocked = 0;
    bool starting = true;
    bool transitioning = false;
    bool leaving = false;
    int id = 0;
    LevelPack* parent = nullptr;
    double fadeAlpha = 0;
    double fade2Alpha = 0;
    bool transitionIgnoresPacks = false;
    TweenPtr tweenA;
    TweenPtr tweenB;
    std::shared_ptr<net::reruveruz::Entity> snapshotE;
    // By group: the group has an unlocked button or one about to appear.
    std::vector<bool> groupWillBeVisible;
    std::function<void()> endTransitionCallback;
    int unlockedCount = 0;
    bool autoStart = false;
    int autoStartCounter = 60;
    bool preventStart = false;
    // The door arrows of the last frame by their cells (x, y, nx, ny): a
    // shape each and what its drawing was made from.
    struct DoorArrow {
        std::shared_ptr<platform::Shape> shape;
        std::array<double, 8> look{}; // colour, alpha, and the corners on the screen
        uint64_t frame = 0;
    };
    std::map<std::array<int, 4>, DoorArrow> doorArrows;
    uint64_t arrowFrame = 0;
    size_t arrowsDrawn = 0; // the door arrows drawn in frame arrowFrame
    std::vector<const LevelButton*> arrowCells; // each cell's button, for the arrows of one frame
    enum ArrowCell : uint8_t { kNoButton, kHidden, kAppearing, kShown };
    std::vector<ArrowCell> arrowShown;          // and how it shows then, a byte a cell for the scan
    // The selection cursor round a button, asked for by the button as it
    // renders and shown over the buttons and arrows in a picture of its own
    // (renderCursors). Its dashes march every frame: in a small picture they
    // cost a small picture's drawing, and the screen buffer stays clear.
    struct CursorMark {
        double x, y, size; // the square on the screen
        int segments;
        double thickness;
        uint32_t color;
        double phase;
    };
    std::vector<CursorMark> cursorMarks;
    struct CursorPicture {
        std::shared_ptr<platform::BitmapData> pixels;
        std::shared_ptr<platform::Bitmap> bitmap;
    };
    std::vector<CursorPicture> cursorPictures;
    void renderCursors();
    std::shared_ptr<Image> gradientLeft;
    std::shared_ptr<Image> gradientRight;
    std::shared_ptr<Image> gradientTop;
    std::shared_ptr<Image> gradientBottom;
    int firstBonusLevelIX = 0;
    int firstBonusLevelIY = 0;
    bool goingToCongrats = false;
    int goingToCongratsTimer = 0;
    bool openingBonusLevels = false;
    bool openingBonusLevelsPanning = false;

    // ---- Shared by every room for the whole run ----
    static inline bool mouseInput = false;
    // A level was solved for the first time and the map has not shown it
    // yet. The level world sets it; this is the same flag.
    static inline bool& levelJustCompleted = Level::levelJustCompleted;
    static inline int footerBorder = 8;
    // The level-pack text the arranger last offered to the clipboard (what
    // the system clipboard holds when the window system has one).
    static inline std::string copyText;
    // Remembered cursor cell (x column, y row) by pack number.
    static inline std::vector<std::optional<platform::Point>> keyboardPositions;
    // The button under the keyboard cursor, which is also the button of the
    // level being played. Held, not borrowed: the room that made it may have
    // ended by the time it is read (the way back from a level reads it
    // before the new room has chosen its own button).
    static inline std::shared_ptr<LevelButton> keyboardSelected;
    // The room whose buttons are being drawn, while they are: each of them
    // asks every frame which room it stands in.
    static inline LevelPack* rendering = nullptr;
    // The remembered cursor cell of a pack, made on first use.
    static platform::Point& keyboardPosition(int pack);
    // Forgets every remembered cursor cell and the selected button (a save
    // slot was erased or changed).
    static void resetKeyboard();

    // Runs f on the room when it is still alive.
    template <class F>
    std::function<void()> guarded(F f) {
        return [weak = weak_from_this(), f]() {
            if (auto self = weak.lock()) f(*self);
        };
    }
    // A tween on the global tweener from `from` to `to` over `frames`
    // updates, handing each value to `set` while the room is alive.
    TweenPtr tweenValue(double from, double to, double frames, std::function<void(LevelPack&, double)> set,
                        std::function<double(double)> ease = nullptr, std::function<void()> complete = nullptr);

private:
    void buildButtons(bool bonusVisible);
    // Arranger: the level button under the pointer in the room, else in
    // the strip, or null.
    std::shared_ptr<LevelButton> hoveredButton();
    bool placed(int entry) const;
    void measureVisibleGroups();
    // Sets arrowBounds, from the groups that will be visible.
    void measureDoorArrows();
    void removeLevelNameFromOverlay();
    void addHook(int layer, std::function<void(LevelPack&)> render, std::shared_ptr<net::reruveruz::Entity>* out);
    // The arrival from a level once its picture has reached its button.
    void arrive(const std::shared_ptr<LevelButton>& sel, int ix, int iy,
                const std::shared_ptr<net::reruveruz::Entity>& picture);
};
