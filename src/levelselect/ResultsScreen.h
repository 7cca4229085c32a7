#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/World.h"
#include "platform/Matrix.h"
#include "platform/Point.h"
#include "levelselect/ResultsScreenData.h"
#include "puzzle/LevelResults.h"
#include "shell/GameScreen.h"

class Atom;
class Level;
struct LevelDataFact;

namespace platform {
class Bitmap;
class TextField;
} // namespace platform

namespace net::reruveruz {
class Tween;
}

// What a solved level shows over itself: the board fades to a faint
// backdrop, the level's molecules gather on a ring round the board's centre
// and turn, the helium atoms circle them, and a card below names what was
// made and tells a fact about it. The level keeps the view, calls its update
// every update and draws it after itself, so it is never the current world.
// The pictures it moves are the level's own atoms; it draws nothing itself
// but the science card (in the level's overlay) and, when recording a
// trailer, the title cards. Construction, layout and motion are in
// ResultsScreen.cpp, the science card in ResultsScreenScience.cpp.
//
// Made without a level it is the fact viewer instead, and the current
// world: every science fact the game can show, one card at a time in the
// current language under the English card, paged with Page Up and Page
// Down, left with Escape (ResultsScreenFacts.cpp). Only then is it a screen
// the game shows, and the one that takes a new window size.
class ResultsScreen : public net::reruveruz::World, public LevelResults, public GameScreen {
public:
    // One molecule of the solved level. While the view runs the molecule
    // turns about `center`, which is kept relative to the board's centre.
    struct Molecule {
        double radius = 0;
        std::vector<Atom*> atoms;
        std::shared_ptr<platform::Point> center;
        double sortValue = 0;
    };

    // Where one atom is drawn from: its offset from its molecule's centre,
    // and that centre (null for helium, whose offset is then the place it
    // started from on the board).
    struct Placement {
        double localX = 0;
        double localY = 0;
        std::shared_ptr<platform::Point> localTo;
    };

    // What the science card names: molecule ids joined by ".", the formula
    // written after them, and the fact's text id.
    struct ScienceChoice {
        std::string moleculeName;
        std::optional<std::string> moleculeFormula;
        std::optional<std::string> fact;
        bool operator==(const ScienceChoice&) const = default;
    };

    explicit ResultsScreen(Level* level);
    ~ResultsScreen() override;

    void update() override;
    void render() override;
    void end() override;
    // After a resize: the card is made again for the new screen size (the
    // ring and orbit keep their pixel geometry).
    void makeScienceText() override;
    bool readyToDismiss() const override { return tweensDone; }
    void cancelTweens() override;

    void setTweensDone() { tweensDone = true; }

    // ---- Molecules and helium (ResultsScreen.cpp) ----
    void initMolecules(double frames);
    // The next molecule in the level's atom order not yet placed, or none.
    std::optional<Molecule> getNextMolecule();
    // The board's centre in level pixels.
    platform::Point boardCenter() const;
    // Gives item i target i: the items are sorted by their bearing from
    // `center`, then turned round as a ring by the rotation that moves them
    // least (the first one on ties).
    static void orderThese(std::vector<Molecule>& list, const platform::Point& center,
                           const std::vector<platform::Point>& targets);
    static void orderThese(std::vector<std::shared_ptr<Atom>>& list, const platform::Point& center,
                           const std::vector<platform::Point>& targets);
    // The orbit's phase in degrees that best matches the bearings of the
    // points seen from `center` with an even spacing; 0 for no points.
    static double findHeliumAngle(const std::vector<platform::Point>& positions, const platform::Point& center);

    // ---- The room the molecules turn in (ResultsScreenRoom.cpp) ----
    // Where the molecules' pictures go on the screen: their layers are
    // scaled by `scale` about the board's centre, which is moved to `centreY`
    // (screen pixels). Reached over the ring's glide, from where the level
    // left them.
    struct Room {
        double scale = 1;
        double centreY = 0;
    };
    // The room between `top` and `bottom` of the screen, and no more than
    // `halfWidth` to either side, for molecules that reach `levelReach`
    // level pixels from the board's centre: as near `preferredY` as fits,
    // scaled down only when they fit no other way.
    Room roomFor(double top, double bottom, double halfWidth, double preferredY, double levelReach) const;
    // Moves the molecules into `room`: at once, or over the ring's glide.
    void placeMolecules(const Room& room, bool atOnce);
    // The room above the card, kept clear of it and of the screen's edges
    // while the molecules turn.
    Room roomAboveCard() const;
    // The board's centre on the screen as the level lays it out.
    double boardCentreY() const;

    // ---- Fact viewer (ResultsScreenFacts.cpp) ----
    // Fills `debugFacts` and shows its first entry's fields.
    void initDebugData();
    // The fact viewer lays its counter line and both cards out again for
    // the new window size (a results view held by a level follows its
    // level instead).
    void resized() override;

    std::vector<ResultsScreenData> debugFacts;
    size_t debugIdx = 0;
    // The counter line at the top left.
    std::shared_ptr<platform::TextField> debugFactsText;

    // ---- Science card (ResultsScreenScience.cpp) ----
    void initScienceText();
    // The card's scale against its design for a layout square drawn one
    // pixel a unit (the counter line of the fact viewer follows it too).
    static double cardScale();
    // Builds the card in that language (none: the current one) into
    // `textSprite` and places it; nothing without a `textSprite`.
    void makeScienceText(const std::optional<std::string>& languageCode);
    // The choice of names for a level's fact record. `levelName` is the
    // level's title in capitals; `check` tells whether the level's bonds hold
    // the named pattern, `choose` names the molecule of an ambiguous formula.
    static ScienceChoice chooseScience(const LevelDataFact& record, const std::string& levelName,
                                       const std::function<bool(const std::string&)>& check,
                                       const std::function<std::optional<std::string>()>& choose);
    // The card's title for a name of one or more ids and a formula, in the
    // current language. `formulaStart` receives the index (in characters)
    // where the appended formula begins, or -1 when none was appended.
    static std::string scienceTitle(const std::string& moleculeName, const std::optional<std::string>& formula,
                                    int* formulaStart = nullptr);

    Level* level = nullptr;
    double angle = 0;
    std::shared_ptr<platform::Bitmap> referenceSprite;
    std::shared_ptr<platform::Bitmap> textSprite;
    // The board fade and the card fade; the map cancels them on the return.
    std::vector<std::shared_ptr<net::reruveruz::Tween>> tweens;
    std::vector<Molecule> molecules;
    std::vector<std::shared_ptr<Atom>> helium;
    double heliumRadius = 0;
    // How far from the board's centre the molecules and the helium ever
    // reach, gliding to their places and turning there, in level pixels.
    double reach = 0;
    // How far they reach once on their ring and orbit, turning there.
    double turningReach = 0;
    double heliumLerp = 0;
    double heliumAngle = 0;
    bool tweensDone = false;
    bool scienceFactInitialised = false;
    std::string moleculeName;
    std::optional<std::string> moleculeFormula;
    std::optional<std::string> fact;
    // Per atom of the level that the view moves.
    std::unordered_map<const Atom*, Placement> placements;

    static inline platform::Matrix textOffsetMatrix;
    static inline const std::string EG_EXPO_filename = "images/eurogamer.png";
    static inline const std::string PAX10_filename = "images/pax10.png";

private:
    void freezeCornerPieces();
    void initFactViewer();
    void updateFactViewer();
    // Shows entry `debugIdx`: its fields, both cards and the counter line.
    void showDebugEntry();
    // Both cards of the entry shown, made and placed for the window's size.
    void makeFactCards();
    // The counter line with that text, made and placed for the window's
    // size (set smaller where it would not fit across), in the place of the
    // one before.
    void makeCounterLine(const std::string& text);
    void removeFactViewer();
    void makeTrailerCards();
    // Sets the molecules' layers for `room_` at `roomProgress_` of the way.
    void applyRoom();

    Room room_;
    double roomProgress_ = 1;
    std::shared_ptr<net::reruveruz::Tween> roomTween_;

    // Tweens on the global tweener can outlive the view (the level is left
    // before they end); they write through `this` only while this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
