#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/SteamBinding.h"

namespace platform {
class Stage;
}

// The game's only contact with the achievement platform. Without the
// platform (no client, no module, a failed start) every question is
// answered "already achieved" and every award is skipped, so the game's
// checks do no work and nothing is shown to the player.
class SteamAPI {
public:
    // The program's id on the platform; none is registered yet, so a real
    // binding would refuse to start with it.
    static constexpr uint32_t APP_ID = 0;

    // Starts the binding and runs its per-frame work on every frame of the
    // stage. Once per run (G::init calls it).
    static void init(platform::Stage* stage);
    static void achieveAchievement(const std::string& id);
    static bool hasAchievement(const std::string& id);
    static void steamEnterFrame();
    // Releases the platform; the program calls it when its loop has ended.
    static void onExit(int code = 0);

    // The binding in use: an inactive one unless replaced (tests).
    static void setBinding(std::shared_ptr<SteamBinding> binding);
    static SteamBinding& binding();

private:
    static bool available();
};
