#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/LevelData.h"
#include "data/MoleculeTable.h"
#include "data/OrderedMap.h"
#include "engine/World.h"
#include "puzzle/MoleculeData.h"
#include "shell/G.h"
#include "shell/GameScreen.h"
#include "shell/MusicScene.h"

namespace platform {
class Bitmap;
class DisplayObject;
class Sprite;
class TextField;
} // namespace platform

namespace net::reruveruz {
class Tween;
}

// The credits roll at the end of the campaign. A page 600 units wide,
// scaled to the window and centred across it, scrolls upwards: the title,
// the credit entries under their localised headings, then a picture of
// every molecule the player made, turning, with its name, and a helium atom
// last. Items are made as they come into view and dropped once they have
// left at the top. When all have gone, or after "exit" and a white fade,
// the roll leaves: to the map with the bonus levels open, or (from the about
// pages) back to the kept title screen. Construction and the page in
// CongratsScreen.cpp, the molecule pictures in CongratsScreenMolecules.cpp.
class CongratsScreen : public net::reruveruz::World, public MusicSource, public GameScreen {
public:
    explicit CongratsScreen(bool returnToLevelSelect = true);
    ~CongratsScreen() override;

    void begin() override;
    void end() override;
    // Scrolls, adds and drops items, turns the molecules and leaves. The
    // world's own entity update does not run: the page is display objects.
    void update() override;
    MusicScene musicScene() const override;
    // The roll draws itself.
    bool drawsThroughEngineScreen() const override { return false; }

    void gotoBonusLevels();
    // Stores the active slot's molecules as the list the about pages roll
    // again ("lastCompletedMolecules"), and returns it.
    static std::vector<std::string> storeMoleculeList();
    // Reads the molecule table into `molecules` and `allMoleculesList`.
    void initMolecules();
    // Places the picture of one molecule at `addPosition`; a key without a
    // picture places nothing.
    void addMolecule(const std::string& key);

    // The credit entries in roll order, in the current language: headings
    // with the people's names, spacers between, the molecules' heading last.
    static std::vector<std::string> creditEntries();

    std::shared_ptr<platform::TextField> title;
    std::shared_ptr<platform::Sprite> content;
    double scrollAmount = 0;
    OrderedMap<std::string, LevelData> molecules;
    std::vector<std::shared_ptr<platform::DisplayObject>> thingsAdded;
    std::vector<MoleculeData> moleculesAdded;
    std::vector<std::string> allMoleculesList;
    std::vector<std::string> moleculeList;
    size_t moleculeID = 0;
    double padding = 20;
    bool leaving = false;
    std::shared_ptr<platform::Bitmap> leavingFade;
    double addPosition = 600;
    bool returnToLevelSelect = true;
    std::vector<std::string> credits;

    static constexpr std::string_view MOLECULE_LIST_filename = MoleculeTable::FILENAME;
    // The page's width in its own units.
    static constexpr double SIZE = G::LAYOUT_SIZE;

private:
    // Scale and horizontal centring of the page, and the leaving fade over
    // the whole window, for the window's size now.
    void layout();
    // The page's place on the window for the scroll so far.
    double scrolledTo() const;
    // The next credit entry or molecule, placed at `addPosition`.
    void addNextItem();
    // Drops the oldest item once it has left at the top; true if it did.
    bool removeOldest();
    void spinMolecules(double t);
    void startLeavingFade();

    std::shared_ptr<net::reruveruz::Tween> titleFade_;
    std::shared_ptr<net::reruveruz::Tween> leavingTween_;
    // Tweens on the global tweener can outlive the roll; they call back into
    // it only while it lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
