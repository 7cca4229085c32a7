#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "platform/Rectangle.h"
#include "shell/GameScreen.h"

class Level;
class MoleculeTable;
class ResultsScreen;

namespace rules {
class Puzzle;
}

namespace platform {
class Bitmap;
class Sprite;
class TextField;
} // namespace platform

namespace net::reruveruz::tweens::misc {
class Alarm;
}

// The trade-show loop: the title, a pulsing start prompt and a slideshow of
// the molecule table's molecules, each shown as a level with its results
// view for ten seconds. Any key fades it out to a new title screen. A new
// one is made each time the game enters it (at start-up, after the visitor
// left the game alone, on leaving the level select).
class AttractMode : public net::reruveruz::World, public GameScreen {
public:
    AttractMode();
    ~AttractMode() override;

    void begin() override;
    void end() override;
    // The pulse, leaving on a key, and the results view; the entities of
    // the world are not updated.
    void update() override;
    void render() override;
    // Trade-show mode: the slides are what idleness leads to; they never
    // time out.
    Idle idle() const override { return {.counted = false}; }
    // The page, the slide on show and its card laid out again, as a new
    // attract mode of the window's size would lay them out.
    void resized() override;

    // Replaces the molecule on show by the next one.
    void addNextMolecule();
    void fadeOut();
    void gotoMainMenu();

    // The next key to show from `keys`, searching from `from`: the squaric
    // acid line is passed over, the helium line starts the list again, and
    // the end of the list wraps to its start. `next` receives where the
    // following search starts. None after one full pass without a key.
    static std::optional<std::string> nextMoleculeKey(const std::vector<std::string>& keys, size_t from,
                                                      size_t& next);
    // Bonds the molecule's atoms whole, in the rules' state of its level,
    // which the level draws and the results view reads (the slideshow's
    // pass, finished by an exact search where it leaves electrons free).
    static void formBonds(rules::Puzzle& puzzle);
    // Takes the level's leave, undo and reset buttons off a slide.
    static void removeControls(Level& level);

    // The molecule table, read on first use and kept for the run (the
    // credits roll reads the same file on its own). Empty when the file
    // cannot be read.
    static const MoleculeTable& molecules();
    static inline std::shared_ptr<const MoleculeTable> moleculeTable;

    // The layout square, holding the title and the start prompt.
    std::shared_ptr<platform::Sprite> content;
    // Updates since the world was made; drives the prompt's pulse.
    int t = 0;
    std::shared_ptr<platform::Bitmap> startButton;
    std::shared_ptr<platform::TextField> startText;
    // Where the search for the next molecule starts.
    size_t moleculeID = 0;
    std::shared_ptr<Level> currentPreview;
    std::shared_ptr<platform::TextField> title;

    static constexpr int FADE_IN = 60;
    static constexpr int SHOWN = 600;
    static constexpr int FADE_OUT = 20;
    static constexpr int LEAVE = 60;

    // Room kept between the title, the molecule, the card and the prompt,
    // in page units.
    static constexpr double SLIDE_MARGIN = 10;

private:
    // The prompt made for the window's height, and the page placed and
    // scaled in the window.
    void layOut();
    // Places the slide on show between the title and the prompt.
    void layOutSlide(ResultsScreen& results);
    void keepPromptClearOfCaptions();

    // The next molecule's alarm runs on the engine's own tweener, which
    // outlives this world: it is cancelled when the world ends, and checks
    // `alive_` besides.
    std::shared_ptr<net::reruveruz::tweens::misc::Alarm> nextAlarm_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The window size the page was laid out for.
    std::pair<int, int> laidOutFor_;
    // The trade-show captions' corner the prompt was kept clear of.
    platform::Rectangle captionsFor_;
};
