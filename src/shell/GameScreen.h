#pragma once

#include <memory>
#include <string>

class LevelData;

namespace net::reruveruz {
class World;
}

// What the game as a whole asks of the screen it shows: what back does
// there, how it takes a new window size, whether it draws through the
// engine's screen, and the few other things the game object and the
// buttons must know of it. A screen answers by deriving from this beside
// the engine's World (which knows nothing of the game), as a screen the
// music follows derives from MusicSource; a world that does not is a plain
// screen, answered by the defaults here.
class GameScreen {
public:
    virtual ~GameScreen() = default;

    // The screen of the current world, or null for a plain world. The game
    // sees the engine's current World; this is where it looks past that at
    // the screen.
    static GameScreen* current();
    static GameScreen* of(net::reruveruz::World* world);

    // What back (Esc, the pad's "exit", a back button) did: the screen took
    // its own way back; there is nowhere further back (the title's main
    // list); or the screen has no way of its own, and the game opens the
    // title.
    enum class Back { Taken, Nowhere, ToTitle };
    virtual Back goBack() { return Back::ToTitle; }

    // Draws through the engine's screen buffer; false for a screen that
    // draws with display objects of its own, so that nobody need draw that
    // buffer meanwhile.
    virtual bool drawsThroughEngineScreen() const { return true; }

    // The window has a new size (the game's constants already follow it).
    virtual void resized() {}

    // The pointer is the working tool: it shows, and buttons light up under
    // it and show their hints only then.
    virtual bool worksWithPointer() const { return false; }
    // On a touch device, a button faded out lets a held press go.
    virtual bool fadedButtonsLetGo() const { return false; }
    // A name being typed takes every key, the game's own keys included.
    virtual bool takesEveryKey() const { return false; }

    // The window has the focus again.
    virtual void focusGained() {}
    // Full screen was switched on or off.
    virtual void fullscreenChanged() {}

    // Trade-show mode: how many updates a visitor may leave the screen
    // untouched before the attract mode takes over, how many before that a
    // countdown shows (0: none), and whether the time counts at all (not in
    // the attract mode itself).
    struct Idle {
        int limit = 45 * 60;
        int warning = 10 * 60;
        bool counted = true;
    };
    virtual Idle idle() const { return {}; }

    // The developer's level commands. The level the screen shows (copy);
    // start it afresh (clear); take a pasted level text, true when taken
    // (paste); and whether a pasted list of levels joins the game's levels
    // here (the pack arranger).
    virtual std::shared_ptr<LevelData> levelShown() const { return nullptr; }
    virtual void restartLevel() {}
    virtual bool takeLevelText(const std::string&) { return false; }
    virtual bool takesLevelLists() const { return false; }
};
