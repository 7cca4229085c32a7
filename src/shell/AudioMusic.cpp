// The layered music: the stems, their targets and the mixer.
#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "data/LevelDataLevelPack.h"
#include "data/SaveData.h"
#include "engine/FP.h"
#include "engine/Sfx.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "platform/Assets.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/Settings.h"

using net::reruveruz::FP;

namespace {

using Screen = MusicScene::Screen;

// Slots index stems and swapStems and must match the order in stemFiles and stemNames. Element e
// sits in slot e + 2, so oxygen, element 2, is slot 4.
constexpr int CREDITS = 0;
constexpr int THEME = 1;
constexpr int FIRST_ELEMENT = 2; // slots 2..6: helium, hydrogen, oxygen, nitrogen, carbon
constexpr int OXYGEN_SLOT = 4;
// An audible stem hands over to its second instance this long before its
// end, so the loop never has a gap.
constexpr double SWAP_BEFORE_END = 3.025;

// The largest volume change per update in each direction: at 0.002, a change of 0.2 takes 100
// updates.
struct Rates {
    double up;
    double down;
};

bool contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Halves round upwards, so 2.5 gives 3.
long long roundPixel(double v) { return static_cast<long long>(std::floor(v + 0.5)); }

} // namespace

const std::array<const char*, Audio::STEM_COUNT>& Audio::stemFiles() {
    static const std::array<const char*, STEM_COUNT> files = {
        "audio/music/congrats.wav", "audio/music/music.wav",    "audio/music/helium.wav", "audio/music/hydrogen.wav",
        "audio/music/oxygen.wav",   "audio/music/nitrogen.wav", "audio/music/carbon.wav"};
    return files;
}

const std::array<const char*, Audio::STEM_COUNT>& Audio::stemNames() {
    static const std::array<const char*, STEM_COUNT> names = {"congrats", "music",    "helium", "hydrogen",
                                                             "oxygen",   "nitrogen", "carbon"};
    return names;
}

// Fills both stem lists with separate instances of the same files, because the mixer needs a
// second one to start while the first plays out.
void Audio::init() {
    releaseAtExit();
    rewindSfx = makeSfx(soundFiles().at("Sfx_rewind_filename"));
    stems.assign(STEM_COUNT, nullptr);
    swapStems.assign(STEM_COUNT, nullptr);
    // The element stems are made first and the two themes last; each still lands in its own slot.
    for (int slot : {2, 3, 4, 5, 6, 1, 0}) {
        stems[static_cast<std::size_t>(slot)] = makeSfx(stemFiles()[static_cast<std::size_t>(slot)]);
        swapStems[static_cast<std::size_t>(slot)] = makeSfx(stemFiles()[static_cast<std::size_t>(slot)]);
    }
    // Set even if some sounds failed and are null, so the mixer does not start over on each
    // update.
    inited = true;
    // In live-audio mode this replaces the sounds just made with ones read from the files.
    focusGained();
}

void Audio::focusLost() {
    if (!G::isMobile && !G::liveAudio)
        return; // the mixer fades the stems out by itself
    // Mobile keeps the stopped stems for resuming. Live audio drops them, and the mixer skips the
    // empty slots until they are loaded again.
    for (auto* list : {&stems, &swapStems}) {
        for (auto& stem : *list) {
            if (stem)
                stem->stop();
            if (G::liveAudio)
                stem = nullptr;
        }
    }
}

void Audio::focusGained() {
    if (G::trailerMode)
        return;
    if (G::liveAudio) {
        loadAudioFromFiles();
    } else if (G::isMobile) {
        // Only the current instances resume, and only if they had started; the mixer starts any
        // other stem itself.
        for (auto& stem : stems)
            if (stem && stem->hasStarted && !stem->get_playing())
                stem->resume();
    }
}

void Audio::loadAudioFromFiles() {
    rewindSfx = loadSfxFromFile("rewind", "sounds");
    // Also makes the slots when the lists are still empty, as they are before init.
    stems.resize(STEM_COUNT);
    swapStems.resize(STEM_COUNT);
    for (std::size_t slot = 0; slot < STEM_COUNT; ++slot) {
        stems[slot] = loadSfxFromFile(stemNames()[slot], "music");
        swapStems[slot] = loadSfxFromFile(stemNames()[slot], "music");
    }
}

void Audio::update() {
    const auto world = FP::get_world();
    // A missing world, or one that is no MusicSource, gives null here and so a default scene.
    const auto* source = dynamic_cast<const MusicSource*>(world.get());
    update(source ? source->musicScene() : MusicScene{});
}

// Sets the three element tables afresh: present anywhere, part of a player's molecule, or beside
// one.
void Audio::analyseLevel(const MusicScene& scene) {
    connected = {};
    isPresent = {};
    isAdjacent = {};
    const auto& atoms = scene.atoms;
    // The player's molecules: every atom reached through bonds from a player atom.
    std::vector<bool> flagged(atoms.size(), false);
    // Atoms whose bonds are still to be followed. An atom is flagged as it is added, so it enters
    // once and rings of bonds come to an end.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i].player) {
            flagged[i] = true;
            open.push_back(i);
        }
    }
    while (!open.empty()) {
        const std::size_t i = open.back();
        open.pop_back();
        for (int j : atoms[i].bondedTo) {
            // Bonds are indexes into scene.atoms; those out of range are ignored.
            if (j >= 0 && static_cast<std::size_t>(j) < atoms.size() && !flagged[static_cast<std::size_t>(j)]) {
                flagged[static_cast<std::size_t>(j)] = true;
                open.push_back(static_cast<std::size_t>(j));
            }
        }
    }
    // Elements outside 0 to 6 are ignored. 5 and 6 are recorded, but the mixer has no stem for
    // them.
    auto mark = [](std::array<bool, 7>& flags, int element) {
        if (element >= 0 && element < 7)
            flags[static_cast<std::size_t>(element)] = true;
    };
    for (const auto& a : atoms)
        mark(isPresent, a.element);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (!flagged[i])
            continue;
        const auto& f = atoms[i];
        mark(connected, f.element);
        // Compares where atoms are going (toX, toY), so the music answers a move at once. One axis
        // must match exactly and the other differ by one G::TW after rounding, which leaves
        // diagonals out. Atoms of the molecule itself may be marked too; the mixer tests connected
        // first, so that changes nothing.
        for (const auto& a : atoms) {
            const bool besideX = a.toY == f.toY && roundPixel(std::fabs(a.toX - f.toX)) == G::TW;
            const bool besideY = a.toX == f.toX && roundPixel(std::fabs(a.toY - f.toY)) == G::TW;
            if (besideX || besideY)
                mark(isAdjacent, a.element);
        }
    }
}

// Decides which of the two themes plays: true for the credits theme, false for the main one.
bool Audio::creditsTheme(const MusicScene& scene) {
    if (scene.screen == Screen::Credits)
        return true;
    auto isBonus = [](int level) {
        const auto& packs = LevelData::levelPacks;
        // Bonus levels are looked up in the second pack alone; if it is missing, no level counts
        // as bonus.
        return packs.size() > 1 && packs[1] && contains(packs[1]->bonusLevels, level);
    };
    // The screen's own question first: most frames need not ask whether the
    // bonus levels show.
    bool wanted = false;
    switch (scene.screen) {
    case Screen::Level:
        wanted = isBonus(scene.levelId);
        break;
    case Screen::CampaignMap:
        wanted = !scene.mapEditing && scene.hoveredLevel && isBonus(*scene.hoveredLevel);
        break;
    case Screen::TouchMap:
        wanted = G::saveData && !G::saveData->unlockall;
        break;
    default:
        break;
    }
    if (!wanted)
        return false;
    // Without save data the context keeps its defaults for completed and unlockall.
    MapContext context;
    if (G::saveData) {
        context.completed = &G::saveData->completed;
        context.unlockall = G::saveData->unlockall;
    }
    context.expoMode = G::expoMode;
    context.justEditor = G::justEditor;
    return LevelData::bonusLevelsVisible(context);
}

void Audio::update(const MusicScene& scene) {
    // Nothing starts until the window has the focus once. Updates then return early until decoding
    // is done, and init runs in the first one that finds it ready.
    if (!inited && G::focused) {
        // The flag makes the request go out once, although this branch is reached on each update
        // while waiting.
        if (!musicAhead && !G::liveAudio) {
            std::vector<std::string> files(stemFiles().begin(), stemFiles().end());
            files.push_back(soundFiles().at("Sfx_rewind_filename"));
            platform::Assets::decodeSoundsAhead(files);
            musicAhead = true;
        }
        if (!platform::Assets::soundsAheadReady())
            return;
        init();
    }
    // Still empty when the window has not yet had the focus.
    if (stems.empty())
        return;
    pruneEffects();

    const bool inLevel = scene.screen == Screen::Level;
    const bool completed = inLevel && scene.completed;
    int count = 0;
    if (inLevel) {
        analyseLevel(scene);
        // Counts different elements, not atoms: two hydrogens and an oxygen make 2. Outside a
        // level the tables keep old values, but nothing below reads them then.
        for (int e = 0; e <= 4; ++e)
            count += connected[static_cast<std::size_t>(e)] ? 1 : 0;
    }
    const bool heliumPlayer = inLevel && connected[0];
    const bool credits = creditsTheme(scene);
    const auto storedMusic = Settings::number("musicVolume");

    for (int slot = 0; slot < STEM_COUNT; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        if (!stems[s])
            continue; // emptied by a focus loss in live-audio mode
        double target = 0;
        Rates rates{0, 0};
        // The trailer mix uses just the main theme and, once the level is completed, the oxygen
        // stem; the other targets stay 0.
        if (G::trailerMode) {
            if (slot == THEME)
                target = G::focused ? 1 : 0;
            else if (slot == OXYGEN_SLOT)
                target = completed && G::focused ? 1 : 0;
            rates = {slot == THEME ? 0.001 : 0.01, 0.003};
        } else {
            if (slot == CREDITS || slot == THEME) {
                // Exactly one theme gets 1 and the other 0. In a level the winner drops to 0.25,
                // or 0.5 with helium in the player's molecule, to leave room for the element
                // stems.
                target = (slot == CREDITS) == credits ? 1 : 0;
                if (inLevel)
                    target *= heliumPlayer ? 0.5 : 0.25;
                rates = {0.002, 0.01};
            } else {
                const auto e = static_cast<std::size_t>(slot - FIRST_ELEMENT);
                // The first match wins, so the order matters. With hydrogen and oxygen joined and
                // a nitrogen beside them, the first two aim at 0.3 and nitrogen at 0.1; on
                // completion each element present rises to 0.6.
                if (!inLevel)
                    target = 0;
                else if (completed && isPresent[e])
                    target = heliumPlayer ? 0.5 : 0.6;
                else if (connected[e])
                    target = count < 2 ? 0.4 : 0.3;
                else if (isAdjacent[e])
                    target = heliumPlayer ? 0.2 : 0.1;
                rates = !inLevel ? Rates{0.01, 0.002} : completed ? Rates{0.01, 0.01} : Rates{0.002, 0.002};
            }
            if (!G::focused)
                target = 0;
        }

        // Swap before the end, while the stem is heard; the old instance
        // plays out untouched, the new one starts silent below.
        const bool swapAllowed = G::trailerMode ? target == 1 : target > 0;
        if (swapAllowed && swapStems[s] &&
            stems[s]->get_position() > stems[s]->get_length() - SWAP_BEFORE_END)
            std::swap(stems[s], swapStems[s]);

        if (storedMusic && *storedMusic <= 0)
            target = 0;
        else
            target *= storedMusic.value_or(0);

        // Bound after the swap, so it means the new instance; the old one is left alone at its
        // last volume.
        auto& stem = *stems[s];
        // Every stem plays all the time, most of them silently.
        if (!stem.get_playing()) {
            stem.resume();
            // Starting from 0 lets the steps below fade the stem in.
            stem.set_volume(0);
        }

        // With a stored volume of 0.5, the main theme in a level without helium ends at 0.25 * 0.5
        // * 0.4 = 0.05.
        target *= slot <= THEME ? musicVolume : stemVolume;

        // Moves by at most one rate per update and lands exactly on the target when closer than
        // that, so it never overshoots. From 0 to 0.05 at 0.002 takes 25 updates.
        const double d = target - stem.get_volume();
        if (d < -rates.down)
            stem.set_volume(stem.get_volume() - rates.down);
        else if (d > rates.up)
            stem.set_volume(stem.get_volume() + rates.up);
        else
            stem.set_volume(target);
    }
}

// Also runs as the exit handler set by releaseAtExit. The fade is cancelled first because the
// tweener was given it too, and dropping this pointer would not stop it.
void Audio::reset() {
    if (rewindTween)
        rewindTween->cancel();
    rewindTween = nullptr;
    rewindSfx = nullptr;
    rewindPlaying = false;
    effects.clear();
    stems.clear();
    swapStems.clear();
    inited = false;
    // Lets the next update ask for decoding again.
    musicAhead = false;
    connected = {};
    isPresent = {};
    isAdjacent = {};
}
