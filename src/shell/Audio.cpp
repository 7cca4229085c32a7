/*
 * Turns effect names into sounds and times the sequences built from them. A play resolves the name
 * to a file, works out the gain, makes a new sound and keeps it in `effects` while it is heard.
 * The bond and level-complete calls translate atom pairs into such plays, the latter as a chain of
 * alarms that ends when the world changes. The rewind sound is one long-lived instance instead,
 * steered by a flag and a fade tween that its start and stop calls share.
 */
#include "shell/Audio.h"

#include <algorithm>
#include <cstdlib>

#include "engine/FP.h"
#include "engine/Sfx.h"
#include "engine/Tweener.h"
#include "engine/World.h"
#include "engine/tweens/misc/Alarm.h"
#include "engine/tweens/misc/VarTween.h"
#include "platform/Assets.h"
#include "platform/DisplayObject.h"
#include "platform/Error.h"
#include "shell/G.h"
#include "shell/Settings.h"
#include "shell/Trace.h"

using net::reruveruz::FP;
using net::reruveruz::Sfx;
using net::reruveruz::Tween;
using net::reruveruz::World;
using net::reruveruz::tweens::misc::Alarm;
using net::reruveruz::tweens::misc::VarTween;

namespace {

// Scales a sprite back from where it was put to its earlier size, linearly.
class ScaleBack : public Tween {
public:
    // The sprite is held weakly: the tween neither keeps a removed sprite alive nor fails when it
    // has gone.
    ScaleBack(std::shared_ptr<platform::DisplayObject> sprite, double from, double to, double duration)
        : Tween(duration, ONESHOT), sprite_(sprite), from_(from), to_(to) {}
    void update() override {
        // The base class goes first so that _t is current. From 1.2 to 1.0, a _t of 0.5 gives 1.1.
        Tween::update();
        if (auto s = sprite_.lock()) {
            const double v = from_ + (to_ - from_) * _t;
            s->setScaleX(v);
            s->setScaleY(v);
        }
    }

private:
    std::weak_ptr<platform::DisplayObject> sprite_;
    double from_;
    double to_;
};

void bounce(const std::shared_ptr<platform::DisplayObject>& sprite) {
    if (!sprite || !FP::tweener)
        return;
    // Only the horizontal scale is read and both axes return to it, so the sprite is taken to be
    // scaled evenly.
    const double before = sprite->scaleX();
    sprite->setScaleX(before * 1.2);
    sprite->setScaleY(before * 1.2);
    // The return lasts 4, less than the 5 between completion steps. An atom shared by two
    // successive pairs is thus back at its size before it grows again, and the 1.2 does not
    // compound.
    FP::tweener->addTween(std::make_shared<ScaleBack>(sprite, before * 1.2, before, 4), true);
}

// Without a tweener the callback is dropped, not run at once.
void after(double updates, Tween::Callback callback) {
    if (FP::tweener)
        FP::tweener->addTween(std::make_shared<Alarm>(updates, std::move(callback), Tween::ONESHOT), true);
}

// One step of the solved level's sequence; the next one follows 5 updates
// later, until the pairs run out or the player has left the level.
void completionStep(std::shared_ptr<const std::vector<SoundAtomPair>> pairs, std::size_t index,
                    std::weak_ptr<World> world) {
    // The weak pointer lets the old world die while an alarm waits; an expired one locks to null
    // and ends the chain here.
    const auto current = FP::get_world();
    if (!current || current != world.lock())
        return;
    // The index is in range because levelComplete refuses an empty list and a further step is
    // scheduled only when a pair remains.
    const SoundAtomPair& pair = (*pairs)[index];
    // play multiplies by the stored volume again. Stored 0.8 gives 1.0 here, then a gain of 0.8 *
    // 0.5 * 1.0 = 0.4 with the default sfxVolume.
    const double volume = Settings::number("sfxVolume").value_or(1) * 1.25;
    Audio::play("bondwin" + std::to_string(pair.a0.sfxID), volume);
    Audio::play("bondwin" + std::to_string(pair.a1.sfxID), volume);
    bounce(pair.a0.sprite);
    bounce(pair.a1.sprite);
    if (index + 1 < pairs->size())
        after(5, [pairs, index, world] { completionStep(pairs, index + 1, world); });
}

} // namespace

const std::map<std::string, std::string>& Audio::soundFiles() {
    // Built once, on the first call, and shared by later ones.
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> f = {
            {"Sfx_split_filename", "audio/sounds/split.wav"},
            {"Sfx_bonder_filename", "audio/sounds/bonder.wav"},
            {"Sfx_turner_filename", "audio/sounds/turner.wav"},
            {"Sfx_pushX_filename", "audio/sounds/pushX.wav"},
            {"Sfx_pushY_filename", "audio/sounds/pushY.wav"},
            {"Sfx_nope_filename", "audio/sounds/nope.wav"},
            {"Sfx_startlevel_filename", "audio/sounds/startlevel.wav"},
            {"Sfx_leavelevel_filename", "audio/sounds/leavelevel.wav"},
            {"Sfx_undo_filename", "audio/sounds/undo.wav"},
            {"Sfx_x_filename", "audio/sounds/x.wav"},
            {"Sfx_y_filename", "audio/sounds/y.wav"},
            {"Sfx_rewind_filename", "audio/sounds/rewind.wav"},
            // The player switcher has no sound of its own.
            {"Sfx_playerswitcher_filename", "audio/sounds/bonder.wav"},
            {"Sfx_music_filename", "audio/music/music.wav"},
            {"Sfx_stem0_filename", "audio/music/helium.wav"},
            {"Sfx_stem1_filename", "audio/music/hydrogen.wav"},
            {"Sfx_stem2_filename", "audio/music/oxygen.wav"},
            {"Sfx_stem3_filename", "audio/music/nitrogen.wav"},
            {"Sfx_stem4_filename", "audio/music/carbon.wav"},
            {"Sfx_congrats_filename", "audio/music/congrats.wav"},
        };
        // Covers sound numbers 0 to 7; for 3 it adds "Sfx_bond3_filename" and
        // "Sfx_bondwin3_filename".
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(i);
            f["Sfx_bond" + n + "_filename"] = "audio/sounds/bond" + n + ".wav";
            f["Sfx_bondwin" + n + "_filename"] = "audio/sounds/bondwin" + n + ".wav";
        }
        return f;
    }();
    return files;
}

double Audio::storedVolume(const char* key, double absent) { return Settings::number(key).value_or(absent); }

// A stored effect volume of 0 (or less) silences every effect.
bool Audio::muted() {
    // A missing setting does not count as muted.
    const auto v = Settings::number("sfxVolume");
    return v && *v <= 0;
}

// Exit handlers and the destruction of statics run in reverse order of registration and
// construction, so reset runs before statics built earlier are destroyed. The local static
// registers it once, however often this is called.
void Audio::releaseAtExit() {
    // The sounds go before the engine's own statics at exit: a sound that
    // stops afterwards would unregister itself from a table already gone.
    static const bool registered = std::atexit(reset) == 0;
    (void)registered;
}

// Gives null on a platform error, so callers must check the result before using it.
Audio::SfxPtr Audio::makeSfx(const std::string& path) {
    try {
        return std::make_shared<Sfx>(platform::Assets::getSound(path));
    } catch (const platform::Error& e) {
        // A broken installation loses the sound, not the game.
        Trace::line("Audio.makeSfx", e.what());
        return nullptr;
    }
}

void Audio::pruneEffects() {
    // The entries are never null: play adds a sound only after checking it.
    std::erase_if(effects, [](const SfxPtr& s) { return !s->get_playing(); });
}

void Audio::play(const std::string& name, double volume) {
    if (muted())
        return;
    std::string sound = name;
    if (sound == "blip")
        sound = "x";
    else if (sound == "bond")
        sound = "bond" + std::to_string(FP::rand(7));
    // Tested after the renaming, so "blip" is halved too.
    if (sound == "x" || sound == "y")
        volume *= 0.5;
    // Stored 0.8, the default sfxVolume 0.5 and an "x" at volume 1 give 0.8 * 0.5 * 0.5 = 0.2. A
    // missing setting counts as 0 here.
    const double gain = storedVolume("sfxVolume", 0) * sfxVolume * volume;
    SfxPtr sfx;
    if (G::liveAudio) {
        sfx = loadSfxFromFile(sound, "sounds");
    } else {
        const auto& files = soundFiles();
        auto it = files.find("Sfx_" + sound + "_filename");
        // An unknown name is silently ignored.
        if (it == files.end())
            return;
        sfx = makeSfx(it->second);
    }
    if (!sfx)
        return;
    releaseAtExit();
    pruneEffects();
    sfx->play(gain);
    // The list holds the sound past the end of this call; one that did not start is let go at
    // once.
    if (sfx->get_playing())
        effects.push_back(sfx);
}

void Audio::bonding(const std::vector<SoundAtomPair>& pairs) {
    if (muted() || pairs.empty())
        return;
    // Marking first makes a number sound once per move: pairs (1, 1) and (1, 4) play bond1 and
    // bond4 once each. Numbers outside the array are skipped.
    std::array<bool, 14> marked{};
    for (const auto& p : pairs)
        for (int id : {p.a0.sfxID, p.a1.sfxID})
            if (id >= 0 && id < static_cast<int>(marked.size()))
                marked[static_cast<std::size_t>(id)] = true;
    // The stored volume counts here and again inside play: bonds fall off
    // faster than the other effects as the effect volume is turned down.
    const double volume = storedVolume("sfxVolume", 1);
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (marked[i])
            play("bond" + std::to_string(i), volume);
}

void Audio::levelComplete(const std::vector<SoundAtomPair>& pairs) {
    if (muted() || pairs.empty())
        return;
    // Copied once and shared by all steps, so the caller's list may go away during the wait.
    auto shared = std::make_shared<const std::vector<SoundAtomPair>>(pairs);
    std::weak_ptr<World> world = FP::get_world();
    after(90, [shared, world] { completionStep(shared, 0, world); });
}

void Audio::rewind() {
    if (muted())
        return;
    // A fade still running would go on lowering the volume of the restarted sound.
    if (rewindTween) {
        rewindTween->cancel();
        rewindTween = nullptr;
    }
    if (rewindSfx)
        rewindSfx->play(storedVolume("sfxVolume", 0) * 0.5);
    rewindPlaying = true;
}

void Audio::stopRewind() {
    if (!rewindPlaying)
        return;
    if (rewindTween) {
        rewindTween->cancel();
        rewindTween = nullptr;
    }
    // Cleared before the early return below, so the flag is right even when there is nothing to
    // fade.
    rewindPlaying = false;
    if (!rewindSfx || !FP::tweener)
        return;
    // Faded, not stopped: it plays on silently to its end.
    auto fade = std::make_shared<VarTween>(nullptr, Tween::ONESHOT);
    FP::tweener->addTween(fade);
    fade->tween(rewindSfx, "volume", 0, 30);
    // Kept so that the next rewind can cancel the fade.
    rewindTween = fade;
}

void Audio::menuToLevel() { play("startlevel"); }

void Audio::levelToMenu() { play("leavelevel"); }

Audio::SfxPtr Audio::loadSfxFromFile(const std::string& name, const std::string& folder) {
    // The name goes straight into the path, without the soundFiles table: "playerswitcher" needs a
    // file of its own here, while the table sends it to bonder.wav.
    const std::string path = "audio/" + folder + "/" + name + ".wav";
    try {
        return std::make_shared<Sfx>(platform::Assets::getSound(path, false));
    } catch (const platform::Error& e) {
        Trace::line("Audio.loadSfxFromFile", e.what());
        return nullptr;
    }
}
