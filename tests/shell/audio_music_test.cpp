#include <gtest/gtest.h>

#include "platform/SharedObject.h"

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "data/LevelData.h"
#include "data/SaveData.h"
#include "engine/Sfx.h"
#include "levelselect/levelselect_fixture.h"
#include "shell/audio_tones.h"
#include "shell/input_fixture.h"
#include "platform/Assets.h"
#include "platform/AudioDevice.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "shell/Audio.h"
#include "shell/G.h"
#include "shell/MusicScene.h"

using inputtest::levelOf;
using Screen = MusicScene::Screen;

namespace {

// Each stem is a tone of its own, so the rendered mix tells which stems
// sound and how loud: slot i plays (i + 2) × 100 Hz.
double stemHz(int slot) { return (slot + 2) * 100.0; }
constexpr double kToneAmplitude = 0.5;

class AudioMusicTest : public inputtest::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        writeTones(8.0);
        platform::AudioDevice::openLoopback();
        G::so->data["musicVolume"] = 1.0;
    }
    void TearDown() override {
        RunTest::TearDown();
        platform::AudioDevice::close();
    }

    void writeTones(double seconds) {
        const inputtest::fs::path root = dir / "assets";
        for (int slot = 0; slot < Audio::STEM_COUNT; ++slot)
            inputtest::writeFile(root / Audio::stemFiles()[static_cast<std::size_t>(slot)],
                                 inputtest::toneWav(stemHz(slot), seconds, kToneAmplitude));
        inputtest::writeFile(root / "audio/sounds/rewind.wav", inputtest::toneWav(1000, 1));
        platform::Assets::setRoot(root.string());
    }

    // `updates` runs of the mixer. Until the music decoded ahead is ready an
    // update leaves the mixer alone, and is not counted.
    static void run(const MusicScene& scene, int updates) {
        for (int i = 0; i < updates; ++i) {
            const bool waiting = G::focused && !Audio::inited;
            Audio::update(scene);
            while (waiting && !Audio::inited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Audio::update(scene);
            }
        }
    }

    static std::array<double, Audio::STEM_COUNT> volumes() {
        std::array<double, Audio::STEM_COUNT> v{};
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = Audio::stems[i]->get_volume();
        return v;
    }

    // What one unit of channel volume of a tone comes out as.
    double unitLevel() {
        auto sound = platform::Assets::getSound(Audio::stemFiles()[1]);
        auto channel = sound->play();
        platform::AudioDevice::render(2048);
        const double level = levelOf(platform::AudioDevice::render(4410), stemHz(1));
        channel->stop();
        return level;
    }

    // The level of each stem's tone in the mix, in units of channel volume.
    std::array<double, Audio::STEM_COUNT> heard(double unit) {
        platform::AudioDevice::render(2048); // gain changes settle
        const auto block = platform::AudioDevice::render(4410);
        std::array<double, Audio::STEM_COUNT> v{};
        for (int slot = 0; slot < Audio::STEM_COUNT; ++slot)
            v[static_cast<std::size_t>(slot)] = levelOf(block, stemHz(slot)) / unit;
        return v;
    }

    static void expectAll(const std::array<double, Audio::STEM_COUNT>& got,
                          const std::array<double, Audio::STEM_COUNT>& want, double tolerance, const std::string& what) {
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], tolerance) << what << ", slot " << i;
    }
};

MusicScene level(std::vector<MusicScene::Atom> atoms, bool completed = false) {
    MusicScene s;
    s.screen = Screen::Level;
    s.atoms = std::move(atoms);
    s.completed = completed;
    return s;
}

// An atom at cell (column, row) of a level.
MusicScene::Atom atom(int element, int column, int row, bool player = false, std::vector<int> bonds = {}) {
    return {element, column * 60.0, row * 60.0, player, std::move(bonds)};
}

} // namespace

TEST_F(AudioMusicTest, StartsOnlyWithFocus) {
    G::focused = false;
    run({}, 5);
    EXPECT_FALSE(Audio::inited);
    EXPECT_TRUE(Audio::stems.empty());
    G::focused = true;
    run({}, 1);
    ASSERT_EQ(Audio::stems.size(), 7u);
    ASSERT_EQ(Audio::swapStems.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(Audio::stems[static_cast<std::size_t>(i)]->get_playing()) << "every stem plays, slot " << i;
        EXPECT_FALSE(Audio::swapStems[static_cast<std::size_t>(i)]->get_playing());
    }
    ASSERT_TRUE(Audio::rewindSfx);
}

// On a menu only the main theme sounds; it rises by 0.002 per update to
// 0.4 × the stored music volume, fades out at 0.01 per update while the
// window is in the background and comes back with the focus.
TEST_F(AudioMusicTest, MenuThemeFollowsTheFocus) {
    const double unit = unitLevel();
    ASSERT_GT(unit, 0.1);
    run({}, 1);
    expectAll(volumes(), {0, 0.002, 0, 0, 0, 0, 0}, 1e-12, "first update");
    run({}, 99);
    EXPECT_NEAR(volumes()[1], 0.2, 1e-9);
    run({}, 101);
    expectAll(volumes(), {0, 0.4, 0, 0, 0, 0, 0}, 0, "risen");
    expectAll(heard(unit), {0, 0.4, 0, 0, 0, 0, 0}, 0.005, "risen, heard");

    G::focused = false;
    run({}, 20);
    EXPECT_NEAR(volumes()[1], 0.2, 1e-9);
    run({}, 21);
    expectAll(volumes(), {0, 0, 0, 0, 0, 0, 0}, 0, "unfocused");
    expectAll(heard(unit), {0, 0, 0, 0, 0, 0, 0}, 0.002, "unfocused, heard");
    for (const auto& stem : Audio::stems)
        EXPECT_TRUE(stem->get_playing()) << "silent, not stopped";

    G::focused = true;
    G::so->data["musicVolume"] = 0.5;
    run({}, 150);
    expectAll(volumes(), {0, 0.2, 0, 0, 0, 0, 0}, 0, "focus back at half the music volume");
    expectAll(heard(unit), {0, 0.2, 0, 0, 0, 0, 0}, 0.005, "focus back, heard");
}

// Targets after enough updates to reach them, for screens and molecules.
TEST_F(AudioMusicTest, StemsFollowTheScreenAndTheMolecule) {
    // Slots: 0 credits, 1 theme, 2 He, 3 H, 4 O, 5 N, 6 C. Theme targets
    // include the factor 0.4.
    struct Case {
        std::string what;
        MusicScene scene;
        std::array<double, 7> volumes;
        double musicVolume = 1.0;
    };
    const std::vector<Case> cases = {
        {"menu", {}, {0, 0.4, 0, 0, 0, 0, 0}},
        {"credits", [] { MusicScene s; s.screen = Screen::Credits; return s; }(), {0.4, 0, 0, 0, 0, 0, 0}},
        // Player C bonded to H; O touches the H; N stands apart.
        {"C-H with O beside",
         level({atom(4, 2, 2, true, {1}), atom(1, 3, 2, false, {0}), atom(2, 4, 2), atom(3, 7, 7)}),
         {0, 0.1, 0, 0.3, 0.1, 0, 0.3}},
        {"lone H", level({atom(1, 2, 2, true), atom(2, 5, 5)}), {0, 0.1, 0, 0.4, 0, 0, 0}},
        // A diagonal neighbour is not beside; two cells away is not either.
        {"O diagonal", level({atom(1, 2, 2, true), atom(2, 3, 3), atom(3, 4, 2)}), {0, 0.1, 0, 0.4, 0, 0, 0}},
        {"helium player", level({atom(0, 2, 2, true), atom(2, 2, 3)}), {0, 0.2, 0.4, 0, 0.2, 0, 0}},
        {"solved", level({atom(4, 2, 2, true, {1}), atom(1, 3, 2, false, {0}), atom(2, 6, 6)}, true),
         {0, 0.1, 0, 0.6, 0.6, 0, 0.6}},
        {"solved with helium", level({atom(0, 2, 2, true), atom(1, 5, 5)}, true), {0, 0.2, 0.5, 0.5, 0, 0, 0}},
        {"music off", level({atom(1, 2, 2, true)}), {0, 0, 0, 0, 0, 0, 0}, 0.0},
    };
    for (const auto& c : cases) {
        Audio::reset();
        G::so->data["musicVolume"] = c.musicVolume;
        run(c.scene, 400);
        expectAll(volumes(), c.volumes, 1e-12, c.what);
        for (const auto& stem : Audio::stems)
            EXPECT_TRUE(stem->get_playing()) << c.what;
    }
}

// The credits theme stands in for the menu theme over the bonus levels,
// and only once the campaign shows them.
TEST_F(AudioMusicTest, TheCreditsThemePlaysOverTheBonusLevelsOnceTheyShow) {
    ASSERT_TRUE(LevelData::readLevelPack(maptest::smallCampaign())); // level 6 is the bonus row
    auto scene = [](Screen screen, int level, bool editing = false) {
        MusicScene s;
        s.screen = screen;
        s.levelId = level;
        s.hoveredLevel = level;
        s.mapEditing = editing;
        return s;
    };
    struct Case {
        std::string what;
        MusicScene scene;
        bool campaignDone;
        bool credits;
    };
    const std::vector<Case> cases = {
        {"bonus level", scene(Screen::Level, 6), true, true},
        {"bonus level, campaign not done", scene(Screen::Level, 6), false, false},
        {"campaign level", scene(Screen::Level, 3), true, false},
        {"map over a bonus level", scene(Screen::CampaignMap, 6), true, true},
        {"map over a bonus level, campaign not done", scene(Screen::CampaignMap, 6), false, false},
        {"map over a campaign level", scene(Screen::CampaignMap, 3), true, false},
        {"map being edited", scene(Screen::CampaignMap, 6, true), true, false},
        {"touch map", scene(Screen::TouchMap, 0), true, true},
        {"touch map, campaign not done", scene(Screen::TouchMap, 0), false, false},
        {"credits", scene(Screen::Credits, 0), false, true},
    };
    for (const auto& c : cases) {
        Audio::reset();
        G::saveData = std::make_shared<SaveData>();
        for (int n = 1; n <= (c.campaignDone ? 5 : 4); ++n)
            G::saveData->completed[LevelData::levels[static_cast<size_t>(n)]->md5] = 1;
        run(c.scene, 400);
        EXPECT_EQ(volumes()[0] > volumes()[1], c.credits) << c.what;
    }
}

TEST_F(AudioMusicTest, FadeRatesFollowTheScreen) {
    const MusicScene molecule = level({atom(4, 2, 2, true, {1}), atom(1, 3, 2, false, {0})});
    run(molecule, 1);
    EXPECT_NEAR(volumes()[3], 0.002, 1e-12) << "in a level elements rise slowly";
    run(level({atom(4, 2, 2, true, {1}), atom(1, 3, 2, false, {0})}, true), 1);
    EXPECT_NEAR(volumes()[3], 0.012, 1e-12) << "a solved level rises fast";
    run({}, 1);
    EXPECT_NEAR(volumes()[3], 0.010, 1e-12) << "outside a level stems fall slowly";
}

// An audible stem near its end hands over to its second instance, which
// rises from silence while the first plays out.
TEST_F(AudioMusicTest, AudibleStemLoopsThroughItsSecondInstance) {
    run({}, 250);
    const auto first = Audio::stems[1];
    const auto silentFirst = Audio::stems[3];
    for (int s = 0; s < 5; ++s) // 5 s into 8: within 3.025 s of the end
        platform::AudioDevice::render(44100);
    run({}, 1);
    ASSERT_NE(Audio::stems[1], first);
    EXPECT_EQ(Audio::swapStems[1], first);
    EXPECT_TRUE(first->get_playing());
    EXPECT_DOUBLE_EQ(first->get_volume(), 0.4) << "the old instance plays out untouched";
    EXPECT_TRUE(Audio::stems[1]->get_playing());
    EXPECT_NEAR(Audio::stems[1]->get_volume(), 0.002, 1e-12);
    EXPECT_EQ(Audio::stems[3], silentFirst) << "a silent stem is never swapped";

    // The old instance ends and stays ended; the silent stems that end
    // start over.
    for (int s = 0; s < 3; ++s) {
        platform::AudioDevice::render(s == 2 ? 44100 + 4410 : 44100);
        platform::AudioDevice::pump();
        run({}, 1);
    }
    EXPECT_FALSE(first->get_playing());
    EXPECT_EQ(Audio::swapStems[1], first);
    EXPECT_TRUE(silentFirst->get_playing());
    EXPECT_LT(silentFirst->get_position(), 1.0);
}

TEST_F(AudioMusicTest, MobileFocusLossStopsEveryStem) {
    G::isMobile = true;
    run({}, 2);
    Audio::swapStems[0]->resume();
    Audio::focusLost();
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_FALSE(Audio::stems[i]->get_playing());
        EXPECT_FALSE(Audio::swapStems[i]->get_playing());
    }
    run({}, 1);
    for (const auto& stem : Audio::stems)
        EXPECT_TRUE(stem->get_playing()) << "the mixer restarts them";

    // On the desktop a focus loss leaves the stems to the mixer's fade.
    G::isMobile = false;
    Audio::focusLost();
    for (const auto& stem : Audio::stems)
        EXPECT_TRUE(stem->get_playing());
}

TEST_F(AudioMusicTest, TrailerModeTargets) {
    G::trailerMode = true;
    run({}, 1);
    expectAll(volumes(), {0, 0.001, 0, 0, 0, 0, 0}, 1e-12, "theme rises at 0.001");
    run(level({atom(2, 1, 1, true)}, true), 1100);
    expectAll(volumes(), {0, 0.4, 0, 0, 1, 0, 0}, 1e-12, "solved level in a trailer");
}
