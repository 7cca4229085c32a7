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

// The credits roll at the end of the campaign. A page a layout square wide,
// scaled to the window and centred across it, scrolls upwards: the title,
// the credit entries under their localised headings, then a picture of
// every molecule the player made, turning, with its name, and a helium atom
// last. Items are made as they come into view and dropped once they have
// left at the top. An item wider than the window (a long name, a large
// molecule, a narrow window) is moved in and, if need be, set smaller
// within its own place on the page, so nothing else moves. When all have
// gone, or after "exit" and a white fade, the roll leaves: to the map with
// the bonus levels open, or (from the about pages) back to the kept title
// screen. Construction and the page in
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
    // Fits the page and its items to the window's new size at once.
    void resized() override { layOut(); }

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

    // Where an item was placed on the page at its full size.
    struct Place {
        double x = 0, y = 0;          // the item's own position
        double left = 0, top = 0;     // its box, the molecule's whole turn included
        double width = 0, height = 0;
    };
    // An item on the roll, with its full-size place, from which it is
    // fitted to each size of the window.
    struct Item {
        std::shared_ptr<platform::DisplayObject> object;
        Place place;
    };

    std::shared_ptr<platform::TextField> title;
    std::shared_ptr<platform::Sprite> content;
    double scrollAmount = 0;
    OrderedMap<std::string, LevelData> molecules;
    // On the page, oldest first.
    std::vector<Item> thingsAdded;
    std::vector<MoleculeData> moleculesAdded;
    std::vector<std::string> allMoleculesList;
    std::vector<std::string> moleculeList;
    size_t moleculeID = 0;
    double padding = 20;
    bool leaving = false;
    std::shared_ptr<platform::Bitmap> leavingFade;
    // The first entry comes in below the square the title is centred on.
    double addPosition = G::LAYOUT_SIZE;
    bool returnToLevelSelect = true;
    std::vector<std::string> credits;

    static constexpr std::string_view MOLECULE_LIST_filename = MoleculeTable::FILENAME;
    // The least room, in page units, between an item and the window's side.
    static constexpr double EDGE = 10;

private:
    // Scale and horizontal centring of the page, the items fitted across
    // the window, and the leaving fade over the whole window, for the
    // window's size now.
    void layOut();
    // Puts `object`, placed at its full size with the given box, on the
    // page as the newest item, fitted to the window.
    void addItem(const std::shared_ptr<platform::DisplayObject>& object, double left, double top, double width,
                 double height);
    // From its full-size place, moves the item sideways, and sets it smaller
    // about its own box, until it lies inside the window at least EDGE from
    // each side.
    void fitInWindow(const Item& item) const;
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
