#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/MusicScene.h"

namespace platform {
class DisplayObject;
}

namespace net::reruveruz {
class Sfx;
class Tween;
} // namespace net::reruveruz

// An atom as the bond sounds see it: its sound number (0 to 7) and the
// sprite that bounces when the level is solved.
struct SoundAtom {
    int sfxID = 0;
    std::shared_ptr<platform::DisplayObject> sprite;
};

struct SoundAtomPair {
    SoundAtom a0;
    SoundAtom a1;
};

// Every sound effect of the game by name, and the layered music: seven
// looping stems (main theme, credits theme, one per element from helium to
// carbon) that play all the time and are mixed by volume to follow the
// screen, the molecule being built and the window focus. The effect volume
// is the stored "sfxVolume", the music volume the stored "musicVolume".
// A static class; effects are in Audio.cpp, the music in AudioMusic.cpp.
class Audio {
public:
    using SfxPtr = std::shared_ptr<net::reruveruz::Sfx>;

    // ---- Effects ----
    // The asset of each effect, under the name "Sfx_" + name + "_filename":
    // play() finds a sound by building that name.
    static const std::map<std::string, std::string>& soundFiles();

    static inline double sfxVolume = 0.5;
    static inline SfxPtr rewindSfx;
    static inline std::shared_ptr<net::reruveruz::Tween> rewindTween;
    static inline bool rewindPlaying = false;
    // Effects still sounding (each play makes its own, so an effect can
    // overlap itself); finished ones are let go on the next play or update.
    static inline std::vector<SfxPtr> effects;

    static void play(const std::string& name, double volume = 1);
    // Bond sounds for the pairs bonded in one move: one per sound number.
    static void bonding(const std::vector<SoundAtomPair>& pairs);
    // The solved level's sequence: pair after pair, from 90 updates on.
    static void levelComplete(const std::vector<SoundAtomPair>& pairs);
    static void rewind();
    static void stopRewind();
    static void menuToLevel();
    static void levelToMenu();
    // Live-audio mode: a fresh sound read from "audio/<folder>/<name>.wav"
    // each time (no cache), so edited sounds are heard without a restart.
    static SfxPtr loadSfxFromFile(const std::string& name, const std::string& folder);

    // ---- Music ----
    static constexpr int STEM_COUNT = 7;
    static const std::array<const char*, STEM_COUNT>& stemFiles();
    static const std::array<const char*, STEM_COUNT>& stemNames();

    static inline std::vector<SfxPtr> stems;
    static inline std::vector<SfxPtr> swapStems;
    static inline double musicVolume = 0.4;
    static inline double stemVolume = 1;
    static inline bool inited = false;
    // By element number (0 He ... 6 S).
    static inline std::array<bool, 7> connected{};
    static inline std::array<bool, 7> isPresent{};
    static inline std::array<bool, 7> isAdjacent{};

    // Takes the music and the rewind sound up and starts the mixer; each
    // sound not decoded yet is decoded now.
    static void init();
    // The mixer, once per update, following the current world. On its first
    // run with the focus it has the music decoded on threads of its own, and
    // starts once all of it is ready: no frame waits for it.
    static void update();
    // The same for a described screen.
    static void update(const MusicScene& scene);
    static void focusLost();
    static void focusGained();
    static void loadAudioFromFiles();

    // Drops every sound and puts the statics back as at start (tests).
    static void reset();

private:
    static SfxPtr makeSfx(const std::string& path);
    // The files init() takes up, asked for ahead.
    static inline bool musicAhead = false;
    static double storedVolume(const char* key, double absent);
    static bool muted();
    static void analyseLevel(const MusicScene& scene);
    static bool creditsTheme(const MusicScene& scene);
    static void pruneEffects();
    static void releaseAtExit();
};
