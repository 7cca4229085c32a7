#pragma once

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/Point.h"
#include "puzzle/AtomPair.h"
#include "rules/MoveInput.h"
#include "rules/Puzzle.h"
#include "shell/GameScreen.h"
#include "shell/MusicScene.h"

class LevelData;
class LevelResults;
class Atom;
class Bonds;
class CornerPiece;
class History;

namespace platform {
class Bitmap;
class BitmapData;
class Shape;
class Sprite;
class TextField;
} // namespace platform

namespace net::reruveruz {
class Tween;
}

// The world of the level being played. It turns one level record into
// atoms, corner pieces and a bond drawing, lays them out for the window,
// drives the rules one step at a time and animates what they decide: the
// 12-update step, the shake of a refused step, bonds forming and breaking,
// electrons moving, players switching, the stuck prompt, undo and reset.
// Its parts are spread over Level.cpp (building, layout, drawing),
// LevelMovement.cpp (steps and their animation), LevelControls.cpp (the
// per-update controls and what follows a solve) and LevelStuck.cpp.
class Level : public net::reruveruz::World, public MusicSource, public GameScreen {
public:
    // Without level data, number 0 plays the editor's level and any other
    // number the registry's level of that number.
    explicit Level(std::shared_ptr<LevelData> levelData = nullptr, int levelNumber = 0);
    ~Level() override;

    // The level being played: the current world, when it is a level. The
    // input's paths and the controls' static callbacks act on it.
    static Level* current();

    void update() override;
    void begin() override;
    void end() override;
    void render() override;
    MusicScene musicScene() const override;

    // ---- As a screen of the game (Level.cpp) ----
    // Back leaves the level; it draws itself; a new window size centres the
    // board again; the focus back shows the player; a trade-show visitor
    // playing gets longer before the attract mode.
    Back goBack() override;
    bool drawsThroughEngineScreen() const override { return false; }
    void resized() override { centerLevel(); }
    void focusGained() override;
    Idle idle() const override;
    std::shared_ptr<LevelData> levelShown() const override { return src; }
    void restartLevel() override;

    // ---- Layout (Level.cpp) ----
    void centerLevel();
    void makeBG();
    // Draws the corner pieces, as they stand, into the board's picture for
    // good (the results view shows them so, still, under the molecules);
    // a picture made anew for a new window size gets them again.
    void drawCornersIntoBoard();
    bool cornersInBoard = false;
    void createCornerPiece(double x, double y, const std::string& kind);

    // ---- Steps (LevelMovement.cpp) ----
    void doMovement();
    void updatePositions();
    // The drawing angle of a marker of `from` that points at `to`.
    double getAngle(const Atom& from, const Atom& to) const;
    // The end of a step: the step's animation has finished.
    void checkBonds();
    void checkPlayerSwitch();
    void checkCompletion();
    void doCompleted();
    // Brings `atoms` into the rules' list order.
    void orderAtoms();
    // Copies player flags and list order (and, with `positions`, where the
    // atoms stand) from the rules' state.
    void syncFromRules(bool positions);
    // Puts each atom's sprite into the layer its state calls for.
    void placeSprite(Atom& atom);
    // Visits the molecule of `atom` along its bonds as shown, depth first,
    // each atom once.
    void recurse(Atom* atom, const std::function<void(Atom*)>& visit) const;

    // ---- Stuck prompt (LevelStuck.cpp) ----
    void checkStuckness();
    bool checkStuckness1() const;
    bool checkStuckness2() const;
    void updateStuckPrompt();
    void pulseStuckPrompt();
    static double pulseStuckPromptEase(double t);
    // Fades the stuck prompt out (undo and reset do this).
    void fadeStuckPrompt();

    // ---- Controls and overlays (LevelControls.cpp) ----
    static void quitLevel();
    // What "exit" does: the editor for a level it opened or a launched
    // level, else quitLevel().
    void leave();
    void gotoEditor();
    void getSolution();
    static void solutionCallback(const std::string* moves);
    void showResults();
    void fadeOutButtons(bool all = false);
    void showSigil();
    void updateSigilSize();
    static void highlightPlayer(bool quick = true);
    std::shared_ptr<platform::BitmapData> getSnapshot();
    void removeOverlayDelayed();
    void layOutLabel();

    // ---- What the bookkeeping and other screens read ----
    std::string label() const;
    const rules::PuzzleState& state() const { return puzzle.state(); }
    // Key codes of the undo stack's steps, oldest first.
    std::vector<int> undoDirections() const;
    Atom* atomById(int id) const;
    // The bonds of an atom as the level shows them: its partners by id, once
    // per bond, as the rules hold them, less those `heldBack`.
    rules::BondList bondsOf(int atomId) const;
    // The atom's electrons less its bonds as shown.
    int freeElectrons(const Atom& atom) const;
    // The rules speak in cells, the level in pixels: the middle of a cell.
    static double cellCentre(int cell);
    // The rules' pairs as the level's atoms and corner pieces.
    std::vector<AtomPair> viewPairs(const std::vector<rules::AtomPair>& pairs) const;
    std::vector<AtomPair> lifetimeBonds() const;
    // The step being animated (a move or an undo) has not closed yet.
    bool snapshotPending() const { return puzzle.stepPending() || undoAnimating; }

    double movementT = 0;
    std::shared_ptr<LevelData> src;
    std::shared_ptr<platform::BitmapData> bg2;
    std::shared_ptr<platform::Bitmap> bgContainer;
    int id = 0;
    std::vector<std::shared_ptr<Atom>> atoms;
    std::vector<std::shared_ptr<CornerPiece>> cornerPieces;
    bool canMove = true;
    bool initing = true;
    bool completed = false;
    int buzzer = 0;
    std::shared_ptr<Bonds> bonds;
    std::shared_ptr<History> history;
    std::shared_ptr<platform::TextField> nameText;
    std::shared_ptr<LevelResults> results;
    std::shared_ptr<platform::Sprite> sprite;
    // The corner pieces, each drawn on a shape of its own: a piece that
    // pulses composes its own pixels, not all the pieces' square.
    std::shared_ptr<platform::Sprite> cornerLayer;
    std::shared_ptr<platform::Sprite> heliumLayer;
    std::shared_ptr<platform::Sprite> atomLayer;
    std::shared_ptr<platform::Sprite> playerLayer;
    std::shared_ptr<platform::Sprite> overlay;
    int tileSize = 2;
    int tilesWide = 1;
    int tilesHigh = 1;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool removeOverlayImmediately = true;
    std::shared_ptr<platform::Sprite> sigilContainer;
    std::shared_ptr<platform::Bitmap> sigil;
    std::shared_ptr<platform::TextField> sigilText;
    bool sigilCompleted = false;
    std::shared_ptr<platform::Sprite> stuckPrompt;
    std::shared_ptr<platform::Bitmap> stuckPromptImage;
    std::shared_ptr<platform::TextField> stuckPromptText;
    std::shared_ptr<net::reruveruz::Tween> stuckTween;
    bool stuckPulsing = false;
    bool canChangeStuckPrompt = false;
    bool playedCompletedSound = false;

    // The rules of this level: its board, its state and history, and the
    // choice of which step to try from the keys.
    std::shared_ptr<const rules::Board> board;
    rules::Puzzle puzzle;
    rules::MoveInput input;
    // Where each atom stood when the animated step began, and the bow of
    // its swing; empty when no step animates.
    struct Motion {
        Atom* atom = nullptr;
        double beforeX = 0;
        double beforeY = 0;
        bool hasRotateOffset = false;
        int rotateOffset = 0;
    };
    std::vector<Motion> motion;
    bool undoAnimating = false;
    // The bonds that an undo or redo being played keeps out of the picture
    // until its animation ends: the rules already stand on the far side of
    // the step, and the picture shows its middle, as a step does.
    std::vector<rules::AtomPair> heldBack;

    // ---- Touch play (LevelTouch.cpp) ----
    // Played on a touch screen, and there by swipes (rather than taps on
    // screen regions).
    static bool touchLayout();
    static bool swipeLayout();
    // The direction of the step being made (0 once a swipe has let go).
    int movingDirection = 0;
    // Where the current swipe is measured from; unset until the first press.
    std::optional<platform::Point> mouse;
    // The pending step is taken back: the atoms glide home and the step is
    // as if never made.
    void takeBackStep(int updates);
    void afterTakeBack();
    // A move has ended: the swipe's direction is used up.
    void forgetDirection();
    // Played by taps: the four screen regions a tap moves towards, each
    // with its arrow, shown while its direction is held and fading after.
    std::shared_ptr<platform::Sprite> leftRegion, rightRegion, upRegion, downRegion;
    void addTapRegions();
    void addTapArrows();
    void updateTapRegions();

    // Stored solutions for auto-play by level identity; an empty text means
    // none is known.
    static inline std::map<std::string, std::string> solution;
    static inline std::shared_ptr<net::reruveruz::Tween> playerBorderTween;
    static inline const std::string ArrowGfx_filename = "images/arrow.png";
    static inline const std::string SigilGfx_filename = "images/sigil.png";
    static inline const std::string SigilReplacementGfx_filename = "images/not-sigil.png";
    static inline const std::string SigilSolutionGfx_filename = "images/sigil-solution.png";
    static inline bool useSigilReplacement = false;

    // ---- Where the level hands over to screens built elsewhere ----
    // The results view of a solved level; none shows while it is unset.
    static inline std::function<std::shared_ptr<LevelResults>(Level&)> makeResults;
    // The editor opened on a level; nothing happens while it is unset.
    static inline std::function<void(const std::shared_ptr<LevelData>&)> openEditor;
    // The editor's level, played as level 0 when no level data is given.
    static inline std::shared_ptr<LevelData> editorLevel;
    // Set when a level is solved for the first time in the active slot,
    // until the level select has shown the result (the level packs own it
    // once they exist).
    static inline bool levelJustCompleted = false;
    // The map's developer flag that enables the auto-play key.
    static inline bool autoPlayEnabled = false;

private:
    void build();
    void startStep(const rules::StepResult& result);
    void refuseStep(const rules::StepResult& result);
    void animateElectrons();

    std::vector<std::shared_ptr<Atom>> byId_;
};
