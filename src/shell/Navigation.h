#pragma once

#include <functional>
#include <memory>

#include "data/MapContext.h"

namespace net::reruveruz {
class World;
}

// How a screen leaves for another, and the few game-wide actions a menu row
// or a key asks for, without the screen knowing the other screens or the game
// object. The game fills the hooks in when it starts (Main::init); a hook it
// left empty does nothing.
class Navigation {
public:
    using WorldMaker = std::function<std::shared_ptr<net::reruveruz::World>()>;

    struct Hooks {
        // The global back action: false only on the title's root list.
        std::function<bool()> back;
        std::function<void()> toggleFullscreen;
        std::function<void()> toggleFPSCounter;
        std::function<bool()> fpsCounterShown;
        // The store's defaults and save slots, read again after a change of
        // slot; and the active slot's progress erased.
        std::function<void()> initSO;
        std::function<void()> resetSO;

        // The screens, new: the title, the campaign map its start entry
        // leads to, every science fact paged, and the credits roll.
        WorldMaker title;
        WorldMaker campaign;
        WorldMaker factViewer;
        WorldMaker credits;
        // The campaign map in its arrangement mode; the level editor on the
        // editor's level.
        std::function<void()> openPackArranger;
        std::function<void()> openEditor;
        // A level the player leaves: back to the pack arranger that opened
        // it, else to the campaign map, which zooms out of it.
        std::function<void(const std::shared_ptr<net::reruveruz::World>&)> leaveLevel;
        // The campaign map, from the level editor.
        std::function<void()> openMap;
        // What the campaign map knows of the active slot's progress, and
        // forgetting the cursor cells it kept for erased progress.
        std::function<MapContext()> mapContext;
        std::function<void()> forgetMapCursor;
    };
    static inline Hooks hooks;

    static bool back() { return hooks.back && hooks.back(); }
    static void toggleFullscreen() { call(hooks.toggleFullscreen); }
    static void toggleFPSCounter() { call(hooks.toggleFPSCounter); }
    static bool fpsCounterShown() { return hooks.fpsCounterShown && hooks.fpsCounterShown(); }
    static void initSO() { call(hooks.initSO); }
    static void resetSO() { call(hooks.resetSO); }
    static std::shared_ptr<net::reruveruz::World> title() { return make(hooks.title); }
    static std::shared_ptr<net::reruveruz::World> campaign() { return make(hooks.campaign); }
    static std::shared_ptr<net::reruveruz::World> factViewer() { return make(hooks.factViewer); }
    static std::shared_ptr<net::reruveruz::World> credits() { return make(hooks.credits); }
    static void openPackArranger() { call(hooks.openPackArranger); }
    static void openEditor() { call(hooks.openEditor); }
    static void leaveLevel(const std::shared_ptr<net::reruveruz::World>& level) {
        if (hooks.leaveLevel)
            hooks.leaveLevel(level);
    }
    static void openMap() { call(hooks.openMap); }
    static MapContext mapContext() { return hooks.mapContext ? hooks.mapContext() : MapContext{}; }
    static void forgetMapCursor() { call(hooks.forgetMapCursor); }

private:
    static void call(const std::function<void()>& hook) {
        if (hook)
            hook();
    }
    static std::shared_ptr<net::reruveruz::World> make(const WorldMaker& maker) {
        return maker ? maker() : nullptr;
    }
};
