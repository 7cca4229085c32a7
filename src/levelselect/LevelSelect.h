#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/CellGrid.h"
#include "data/MapContext.h"
#include "engine/World.h"
#include "platform/Point.h"
#include "shell/GameScreen.h"
#include "shell/MusicScene.h"

class Button;
class Level;
class LevelButton;

namespace platform {
class Bitmap;
class BitmapData;
class Sprite;
} // namespace platform

namespace net::reruveruz {
class Tween;
}

// The level select of touch devices: one scrolling map of the whole
// campaign layout, drawn as framework bitmaps on two sprites (the map layer
// that the camera moves and a screen-fixed overlay). Groups appear as they
// become reachable, door arrows point into groups not yet shown, a finger
// drags the map and it glides on after release, a tap zooms into a level,
// and the way back zooms out and plays the unlock and reveal animations.
//
// `open` is the one road back to the level select: on the desktop it builds
// the campaign map (`Menu`) instead, and this world is never shown there.
//
// Its operations are spread over four files: LevelSelect.cpp (building,
// entry points, lifecycle, the order of each update), LevelSelectContents.cpp
// (visible groups, buttons, door arrows, hit test), LevelSelectCamera.cpp
// (camera, dragging, gliding, tapping, the markers) and
// LevelSelectTransitions.cpp (zooms, flips, reveal and farewell waves).
//
// Tweens and alarms run on the global tweener and hold the map weakly, so a
// map replaced by a fresh one is never touched by a tween that outlived it.
class LevelSelect : public net::reruveruz::World,
                    public MusicSource,
                    public GameScreen,
                    public std::enable_shared_from_this<LevelSelect> {
public:
    using TweenPtr = std::shared_ptr<net::reruveruz::Tween>;

    // Goes to the level select: the campaign map on the desktop, the kept
    // touch map on a touch device. `from` is the level being left, or null.
    static void open(const std::shared_ptr<Level>& from = nullptr);
    // A fresh map, kept as `instance`.
    static std::shared_ptr<LevelSelect> create();
    // The map kept for reuse; the credits roll clears it so the next visit
    // builds a fresh one.
    static inline std::shared_ptr<LevelSelect> instance;

    LevelSelect();
    ~LevelSelect() override;

    void update() override;
    void begin() override;
    void end() override;
    void render() override;
    MusicScene musicScene() const override;
    // As a screen of the game: back fades the map out to the title; a
    // faded button lets a held press go.
    Back goBack() override {
        gotoMainMenu();
        return Back::Taken;
    }
    bool fadedButtonsLetGo() const override { return true; }

    void gotoMainMenu();
    static void actuallyGotoMainMenu();
    void fadeOut(std::function<void()> callback);
    void resize() {}
    void checkCurrentLevel();
    void addBackButton();

    // ---- Contents (LevelSelectContents.cpp) ----
    void calculateVisibleLevels();
    void addLevels();
    void addArrows();
    // The level number at a point of the map layer, 0 for none.
    int getLevelAt(double x, double y) const;

    // ---- Camera and input (LevelSelectCamera.cpp) ----
    void initCamera();
    // Selection, dragging, gliding and the bounds spring; dt in milliseconds.
    void updateInput(int64_t dt);

    // ---- Transitions and animations (LevelSelectTransitions.cpp) ----
    void comeFrom(const std::shared_ptr<Level>& level);
    void comeFromMainMenu();
    void openLevel(int id);
    void actuallyOpenLevel();
    void cancelTransition();
    void afterCompletionTestLevelUnlock(int x1, int y1, int x2, int y2);
    void unlockLevel(const std::shared_ptr<LevelButton>& b);
    void revealLevel(const std::shared_ptr<LevelButton>& b);
    void revealAdjacentLevel(int x, int y, const LevelButton& from);
    void goingToCongratsDisappear(int x, int y);

    // The button of a level, or null.
    std::shared_ptr<LevelButton> button(int id) const;
    // The level at a layout cell (0 for none, also outside the layout).
    int levelAt(int x, int y) const { return levelGrid.get(x, y); }
    // What the unlock rule reads: the active slot, with the remembered cell
    // as the cell of the level just solved.
    static MapContext mapContext();
    // The millisecond clock the drag and the glide follow.
    static int64_t now();

    std::shared_ptr<platform::Sprite> sprite;
    std::shared_ptr<platform::Sprite> overlay;
    std::shared_ptr<Button> backButton;
    double minCamX = 0, minCamY = 0, maxCamX = 0, maxCamY = 0;
    int firstVisibleLevelIX = 0, firstVisibleLevelIY = 0, lastVisibleLevelIX = 0, lastVisibleLevelIY = 0;
    int levelsWide = 0, levelsHigh = 0;
    int buttonSize = 70;
    std::map<int, std::shared_ptr<LevelButton>> buttons;
    std::shared_ptr<LevelButton> selectedLevel;
    bool canDrag = false;
    platform::Point dragPoint{0, 0};
    std::shared_ptr<platform::Bitmap> dottedSquareParent;
    std::shared_ptr<platform::BitmapData> dottedSquare;
    std::vector<bool> groupVisible;
    CellGrid levelGrid;
    std::shared_ptr<platform::Sprite> levelSnapshot;
    std::shared_ptr<net::reruveruz::World> fromWorld;
    std::shared_ptr<Level> nextLevel;
    bool goingToCongrats = false;
    int goingToCongratsTimer = 0;
    TweenPtr tweenA, tweenB;
    std::map<int, std::shared_ptr<platform::Bitmap>> arrowsFrom;
    // Per hidden level: its arrow, or null when handled without one.
    std::map<int, std::shared_ptr<platform::Bitmap>> arrowsTo;
    bool transitionIgnoresPacks = false;
    int unlockedCount = 0;
    std::shared_ptr<LevelButton> nextLevelHint;
    // The drag ring: the last few dragged updates.
    static constexpr int DRAG_SLOTS = 5;
    std::vector<int64_t> frameTimes, dxHistory, dyHistory;
    int64_t lastTime = 0;
    int frameIndex = 0;
    double vx = 0, vy = 0;
    int64_t lastRenderTime = 0;

    // The campaign pack's layout, doors and bonus rows (entry 1 of the
    // registry's packs).
    static const struct LevelDataLevelPack* campaign();
    // Updates the back button's picture from its graphic.
    void syncBackPicture();

private:
    std::weak_ptr<LevelSelect> weak() { return weak_from_this(); }
    // The unlock animation of a solve fits this visit only.
    int fromLevelId() const;
};
