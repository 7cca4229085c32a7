/*
 * Tests the sound effects of Audio: playing by name, the bond sounds, the timed sequence after a
 * solved level and the fading rewind. Effects go to a loopback device, and the tests read
 * Audio::effects, the list of sounds played so far, to see what was started and how loud. The
 * stored sfxVolume in G::so steers the gain, so each test sets it before playing. Timed behaviour
 * advances only when runUpdates steps the shared tweener, which makes update counts exact.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/SharedObject.h"

#include <string>
#include <vector>

#include "engine/FP.h"
#include "engine/Sfx.h"
#include "engine/Tweener.h"
#include "engine/World.h"
#include "shell/input_fixture.h"
#include "platform/Assets.h"
#include "platform/AudioDevice.h"
#include "platform/Sound.h"
#include "platform/Sprite.h"
#include "shell/Audio.h"
#include "shell/G.h"

using net::reruveruz::FP;
using inputtest::traced;

namespace {

// Effects from the shipped sound files, played into the loopback device.
class AudioEffectsTest : public inputtest::RunTest {
protected:
    // The device is opened after the base setup and closed after the base teardown, so it is open
    // for the whole test.
    void SetUp() override {
        RunTest::SetUp();
        platform::AudioDevice::openLoopback();
    }
    void TearDown() override {
        RunTest::TearDown();
        platform::AudioDevice::close();
    }

    // The asset path each effect played so far was made from, in order.
    static std::vector<std::string> played() {
        // An effect holds its sound but no path, so the path is found by comparing sound objects.
        // This relies on getSound returning the same object each time for one file; a sound that
        // matches none shows as "?".
        std::vector<std::string> paths;
        for (const auto& sfx : Audio::effects) {
            std::string path = "?";
            for (const auto& [name, file] : Audio::soundFiles())
                if (platform::Assets::getSound(file) == sfx->_sound)
                    path = file;
            paths.push_back(path);
        }
        return paths;
    }

    static void runUpdates(int n) {
        for (int i = 0; i < n; ++i)
            FP::tweener->updateTweens();
    }
};

// Atoms without sprites are enough for bonding, where these tests look at the numbers alone.
SoundAtomPair pair(int a0, int a1) { return {{a0, nullptr}, {a1, nullptr}}; }

} // namespace

// The trace must be empty too, so a file that loads but leaves a message also fails.
TEST_F(AudioEffectsTest, EverySoundFileLoads) {
    const std::string log = traced([] {
        for (const auto& [name, file] : Audio::soundFiles())
            EXPECT_GT(platform::Assets::getSound(file)->length(), 0) << name;
    });
    EXPECT_EQ(log, "");
}

TEST_F(AudioEffectsTest, PlayByNameAtTheEffectVolume) {
    struct Case {
        nlohmann::json stored; // "sfxVolume"; null: absent
        std::string name;
        double volume;
        std::string file; // empty: nothing plays
        double gain;
    };
    // The gain is stored volume × call volume × 0.5, so undo gives 0.8 × 1 × 0.5 = 0.4 and nope at
    // 0.5 gives 0.2. The files x.wav and y.wav are halved once more, to 0.2 at full call volume.
    // Names without a sound, such as jingle and bond8, play nothing, and neither does a stored
    // volume of zero or below.
    const std::vector<Case> cases = {
        {0.8, "undo", 1, "audio/sounds/undo.wav", 0.4},
        {0.8, "nope", 0.5, "audio/sounds/nope.wav", 0.2},
        {0.8, "x", 1, "audio/sounds/x.wav", 0.2},
        {0.8, "blip", 1, "audio/sounds/x.wav", 0.2},
        {0.8, "y", 1, "audio/sounds/y.wav", 0.2},
        {0.8, "playerswitcher", 1, "audio/sounds/bonder.wav", 0.4},
        {0.8, "bondwin7", 1, "audio/sounds/bondwin7.wav", 0.4},
        {0.8, "startlevel", 1, "audio/sounds/startlevel.wav", 0.4},
        {0.8, "jingle", 1, "", 0},
        {0.8, "bond8", 1, "", 0},
        {nullptr, "undo", 1, "audio/sounds/undo.wav", 0}, // absent: plays, silently
        {0, "undo", 1, "", 0},
        {-1, "undo", 1, "", 0},
    };
    for (const auto& c : cases) {
        Audio::effects.clear();
        // A null in the table stands for a missing key, so the key is erased; storing null would
        // test something else.
        if (c.stored.is_null())
            G::so->data.erase("sfxVolume");
        else
            G::so->data["sfxVolume"] = c.stored;
        Audio::play(c.name, c.volume);
        if (c.file.empty()) {
            EXPECT_TRUE(Audio::effects.empty()) << c.name << " at " << c.stored.dump();
            continue;
        }
        // Compares the full list, so a second effect fails as well, and makes sure that effects[0]
        // exists for the lines below.
        ASSERT_EQ(played(), std::vector<std::string>{c.file}) << c.name;
        EXPECT_TRUE(Audio::effects[0]->get_playing());
        EXPECT_DOUBLE_EQ(Audio::effects[0]->get_volume(), c.gain) << c.name << " at " << c.stored.dump();
    }
    // Every call makes its own sound, so an effect overlaps itself.
    G::so->data["sfxVolume"] = 1.0;
    Audio::effects.clear();
    Audio::play("y");
    Audio::play("y");
    EXPECT_EQ(Audio::effects.size(), 2u);
    // Both calls add to the two y sounds already listed, so the order shows which sound belongs to
    // which direction.
    Audio::menuToLevel();
    Audio::levelToMenu();
    EXPECT_EQ(played(), (std::vector<std::string>{"audio/sounds/y.wav", "audio/sounds/y.wav",
                                                  "audio/sounds/startlevel.wav", "audio/sounds/leavelevel.wav"}));
}

TEST_F(AudioEffectsTest, MissingSoundFileIsTracedNotThrown) {
    G::so->data["sfxVolume"] = 1.0;
    // Moves the asset root to a folder without the sound files, so that loading fails although the
    // name is known.
    platform::Assets::setRoot((dir / "empty").string());
    const std::string log = traced([] { Audio::play("undo"); });
    EXPECT_TRUE(Audio::effects.empty());
    EXPECT_NE(log.find("Audio.makeSfx: "), std::string::npos) << log;
    EXPECT_NE(log.find("undo.wav"), std::string::npos) << log;
}

TEST_F(AudioEffectsTest, BondSoundsOncePerNumberInOrder) {
    G::so->data["sfxVolume"] = 0.8;
    // The six numbers are 3, 3, 5, 0, 9 and 3. Without repeats and sorted they are 0, 3, 5 and 9,
    // and 9 has no sound, which leaves three effects.
    Audio::bonding({pair(3, 3), pair(5, 0), pair(9, 3)});
    EXPECT_EQ(played(), (std::vector<std::string>{"audio/sounds/bond0.wav", "audio/sounds/bond3.wav",
                                                  "audio/sounds/bond5.wav"}));
    // The effect volume counts twice for bonds: 0.8 × 0.8 × 0.5.
    for (const auto& sfx : Audio::effects)
        EXPECT_DOUBLE_EQ(sfx->get_volume(), 0.8 * 0.8 * 0.5);

    Audio::effects.clear();
    G::so->data.erase("sfxVolume");
    Audio::bonding({pair(1, 2)});
    EXPECT_EQ(Audio::effects.size(), 2u) << "an absent volume does not silence bonds";
    Audio::effects.clear();
    // Unlike an absent volume, a stored zero silences bonds. The empty list shares the check
    // below, as it must add nothing either.
    G::so->data["sfxVolume"] = 0;
    Audio::bonding({pair(1, 2)});
    Audio::bonding({});
    EXPECT_TRUE(Audio::effects.empty());

    // "bond" picks one of the eight at random.
    G::so->data["sfxVolume"] = 1.0;
    // The choice is random, so the check below looks at the start of the path and not at a
    // particular number.
    for (int i = 0; i < 20; ++i)
        Audio::play("bond");
    for (const auto& path : played())
        EXPECT_EQ(path.rfind("audio/sounds/bond", 0), 0u) << path;
}

TEST_F(AudioEffectsTest, LevelCompleteSequence) {
    G::so->data["sfxVolume"] = 1.0;
    auto level = std::make_shared<net::reruveruz::World>();
    // The sequence is tied to the world that is current when it starts, so one is set before
    // levelComplete is called.
    FP::_world = level;
    std::vector<std::shared_ptr<platform::Sprite>> sprites;
    std::vector<SoundAtomPair> pairs;
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(std::make_shared<platform::Sprite>());
        sprites.push_back(std::make_shared<platform::Sprite>());
        // Gives the pairs (0, 4), (1, 5) and (2, 6), each atom with its own sprite. All six
        // numbers differ, so the order of the sounds can be read from the file names.
        pairs.push_back({{i, sprites[2 * i]}, {i + 4, sprites[2 * i + 1]}});
    }
    Audio::levelComplete(pairs);
    std::vector<int> soundsAt;
    for (int update = 1; update <= 110; ++update) {
        const std::size_t before = Audio::effects.size();
        runUpdates(1);
        // Records an update once however many effects it adds: both atoms of a pair sound
        // together, so six effects give three entries.
        if (Audio::effects.size() != before)
            soundsAt.push_back(update);
        // The sprite is at its largest in the update that plays its sound and back to normal size
        // four updates later, before the next pair starts.
        if (update == 90) {
            EXPECT_DOUBLE_EQ(sprites[0]->scaleX(), 1.2);
        }
        if (update == 94) {
            EXPECT_DOUBLE_EQ(sprites[0]->scaleX(), 1.0);
            EXPECT_DOUBLE_EQ(sprites[0]->scaleY(), 1.0);
        }
    }
    // Pair i sounds at update 90 + 5 × i. The loop runs on to 110 to show that nothing follows the
    // last pair.
    EXPECT_EQ(soundsAt, (std::vector<int>{90, 95, 100}));
    EXPECT_EQ(played(), (std::vector<std::string>{"audio/sounds/bondwin0.wav", "audio/sounds/bondwin4.wav",
                                                  "audio/sounds/bondwin1.wav", "audio/sounds/bondwin5.wav",
                                                  "audio/sounds/bondwin2.wav", "audio/sounds/bondwin6.wav"}));
    EXPECT_DOUBLE_EQ(Audio::effects[0]->get_volume(), 1.25 * 0.5);

    // Leaving the level ends the sequence.
    Audio::effects.clear();
    Audio::levelComplete(pairs);
    // Stops between the first pair at 90 and the second at 95, so two effects exist when the world
    // changes. The 20 updates after that pass both remaining times without adding any.
    runUpdates(92);
    FP::_world = std::make_shared<net::reruveruz::World>();
    runUpdates(20);
    EXPECT_EQ(Audio::effects.size(), 2u);
}

TEST_F(AudioEffectsTest, RewindFadesOut) {
    G::so->data["sfxVolume"] = 0.6;
    Audio::stopRewind(); // nothing to stop
    EXPECT_EQ(Audio::rewindTween, nullptr);
    // Set only after the first stopRewind, which had to cope with there being no rewind effect.
    Audio::rewindSfx = std::make_shared<net::reruveruz::Sfx>(platform::Assets::getSound("audio/sounds/rewind.wav"));
    Audio::rewind();
    EXPECT_TRUE(Audio::rewindPlaying);
    // The usual factor of one half applies: 0.6 × 0.5 = 0.3.
    EXPECT_DOUBLE_EQ(Audio::rewindSfx->get_volume(), 0.3);
    Audio::stopRewind();
    EXPECT_FALSE(Audio::rewindPlaying);
    // The fade takes 30 updates, so 15 bring 0.3 down to half, 0.15, and 15 more to zero.
    runUpdates(15);
    EXPECT_NEAR(Audio::rewindSfx->get_volume(), 0.15, 1e-12);
    runUpdates(15);
    EXPECT_DOUBLE_EQ(Audio::rewindSfx->get_volume(), 0);
    EXPECT_TRUE(Audio::rewindSfx->get_playing()) << "faded, not stopped";

    // A new rewind cancels the fade.
    Audio::rewind();
    Audio::stopRewind();
    runUpdates(5);
    Audio::rewind();
    // Enough updates for the cancelled fade to have finished. Had it survived the second rewind,
    // the volume would be below 0.3 here.
    runUpdates(30);
    EXPECT_DOUBLE_EQ(Audio::rewindSfx->get_volume(), 0.3);
}
