#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/World.h"
#include "puzzle/Level.h"
#include "shell/MusicScene.h"

class LevelPack;

// The desktop level select: it hosts the campaign room (a LevelPack world),
// forwards its update and drawing to it, and adds the way back to the title
// screen (or to the attract mode at a trade show) and the developer keys.
// Built with the world the player comes from: a level hands its world to the
// room for the unlock animations; from the title screen the room plays its
// arrival.
class Menu : public net::reruveruz::World, public MusicSource {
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

    // Fades the room out, then goes to the title screen.
    void gotoMainMenu();
    static void actuallyGotoMainMenu();
    // The developer's statistics reply: the thumbnails are redrawn in a new
    // level select. Nothing sends the request, so nothing calls it.
    static void setAdminLevelStats(const nlohmann::json& reply);
    // Tells the movement input when the campaign map is the current world.
    static void install();

    std::shared_ptr<LevelPack> levelPack;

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
    static inline nlohmann::json stats;
};
