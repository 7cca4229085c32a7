#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/World.h"
#include "puzzle/Level.h"
#include "shell/GameScreen.h"
#include "shell/MusicScene.h"

class Button;
class LevelPack;
class LevelPackButton;

namespace net::reruveruz::graphics {
class Text;
}

// The desktop level select: it hosts the campaign room (a LevelPack world),
// forwards its update and drawing to it, and adds the way back to the title
// screen (or to the attract mode at a trade show) and the developer keys.
// Built with the world the player comes from: a level hands its world to the
// room for the unlock animations; from the title screen the room plays its
// arrival.
//
// In developer mode Tab turns it into the pack arranger: the room shows the
// whole layout for rearranging, and a sidebar on the left lists the packs
// (MenuArranger.cpp).
class Menu final : public net::reruveruz::World, public MusicSource, public GameScreen {
public:
    // Coming from the credits roll, the cursor starts on the first bonus
    // level and the room plays its arrival.
    explicit Menu(const std::shared_ptr<Level>& from = nullptr);
    ~Menu() override;

    void update() override;
    void begin() override;
    void end() override;
    void render() override;
    MusicScene musicScene() const override;

    // ---- As a screen of the game (Menu.cpp) ----
    // Back fades the room out to the title; the room is laid out for one
    // window size, so a new size builds it anew; a pack name being typed in
    // the arranger takes every key.
    Back goBack() override;
    void resized() override;
    bool takesEveryKey() const override;
    bool takesLevelLists() const override { return editing; }

    // Fades the room out, then goes to the title screen.
    void gotoMainMenu();
    static void actuallyGotoMainMenu();
    // The developer's statistics reply: the thumbnails are redrawn in a new
    // level select. Nothing sends the request, so nothing calls it.
    static void setAdminLevelStats(const nlohmann::json& reply);
    // Tells the movement input when the campaign map is the current world.
    static void install();

    std::shared_ptr<LevelPack> levelPack;
    // Touch devices only: the on-screen way back to the title (MenuTouch.cpp).
    std::shared_ptr<Button> backButton;
    void addBackButton();

    // ---- Pack arranger (MenuArranger.cpp) ----
    // Shows pack id in the room (0: the levels of no pack), moving the held
    // levels into it first.
    void levelPackClicked(int id);
    void closeLevelPack() { levelPackClicked(0); }
    // Appends a new pack, "Unnamed group" in a random colour.
    void createLevelPack();
    // Scrolls the sidebar with the pointer's height when it is taller than the screen.
    void updateCamera();
    // The sidebar button of pack p shows the pack's name again.
    void showPackName(int p);
    // Switches the arranger on or off: a new level select.
    static void toggleArranger();

    std::shared_ptr<Button> newLevelPackButton;
    std::shared_ptr<Button> closeLevelPackButton;
    std::shared_ptr<net::reruveruz::graphics::Text> hoverText;
    // By pack number, from 2 on.
    std::vector<std::shared_ptr<LevelPackButton>> levelPackButtons;

    // The pack arranger is open (every level counts as unlocked and level
    // buttons open nothing).
    static inline bool editing = false;
    // The developer flag; it is also what enables a level's auto-play key.
    static inline bool& hasEdited = Level::autoPlayEnabled;
    static inline bool mouseInput = false;
    static inline int activeLevelPackID = 0;
    static inline int sidebarSize = 100;
    static inline std::shared_ptr<net::reruveruz::World> arrangerWorld;
    // Per-level player statistics for the buttons (null until asked for;
    // the developer key stores true).
    static nlohmann::json stats;

private:
    void buildArranger();
    void renderArranger();
};
