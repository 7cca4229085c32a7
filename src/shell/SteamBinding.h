#pragma once

#include <cstdint>
#include <string>

// The game's view of the achievement platform's binding module: what
// SteamAPI calls and what it relies on. Tests put a recording binding in
// its place.
class SteamBinding {
public:
    virtual ~SteamBinding() = default;
    // Afterwards active() tells whether the platform could be started.
    virtual void init(uint32_t appId) = 0;
    virtual bool active() const = 0;
    // False when the platform's client is not running.
    virtual bool isSteamRunning() = 0;
    virtual bool getAchievement(const std::string& id) = 0;
    virtual void setAchievement(const std::string& id) = 0;
    // Delivers the platform's callbacks and writes pending statistics; runs
    // once per displayed frame.
    virtual void runCallbacks() = 0;
    virtual void shutdown() = 0;
};

// The binding of a build without the platform's module: it never starts,
// so every achievement call is skipped.
class InactiveSteamBinding : public SteamBinding {
public:
    void init(uint32_t) override {}
    bool active() const override { return false; }
    bool isSteamRunning() override { return false; }
    bool getAchievement(const std::string&) override { return false; }
    void setAchievement(const std::string&) override {}
    void runCallbacks() override {}
    void shutdown() override {}
};
