/*
 * Plays generated tones through a loopback audio device and checks Sfx by the loudness of the
 * output and by its stored values. Playback time passes only when the device renders, which
 * level() does, and pump() then delivers the end of a sound to its Sfx. A sound's own volume and
 * pan are combined with those of its named group, held in a static table that the fixture clears
 * around every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Sfx.h"
#include "platform/AudioDevice.h"
#include "platform/Error.h"
#include "platform/Sound.h"

using namespace net::reruveruz;

namespace {

constexpr int kRate = 44100;

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 is stored as the bytes 78 56 34 12.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// A mono 16-bit WAV file of a 440 Hz tone at half amplitude.
std::shared_ptr<platform::Sound> tone(double ms) {
    const auto frames = static_cast<uint32_t>(std::lround(ms * kRate / 1000.0));
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The size counts what follows this field: 36 header bytes plus two bytes per frame. A tone of
    // 50 ms has 2205 frames, giving 36 + 4410 = 4446.
    put32(b, 36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, kRate);
    put32(b, kRate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        double s = 16383 * std::sin(2 * 3.14159265358979 * 440 * i / kRate);
        // Going through int16_t keeps the bit pattern of negative samples, whereas converting a
        // negative double straight to an unsigned type is undefined.
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s))));
    }
    return platform::Sound::fromBytes(b);
}

class Sounds : public ::testing::Test {
protected:
    enginetest::EngineState state;
    void SetUp() override {
        platform::AudioDevice::openLoopback(kRate, 2);
        Sfx::_typeTransforms.clear();
    }
    void TearDown() override {
        Sfx::_typeTransforms.clear();
        platform::AudioDevice::close();
    }
    // The level (RMS of both speakers) over the next stretch of output.
    static double level(double ms = 60) {
        // Measuring also moves playback on: the settling stretch is 10 ms, so a default call uses
        // up 70 ms of the sound.
        platform::AudioDevice::render(static_cast<int>(kRate * 0.01)); // let a change of gain settle
        std::vector<float> s = platform::AudioDevice::render(static_cast<int>(ms * kRate / 1000));
        double sum = 0;
        for (float v : s) sum += double(v) * v;
        return std::sqrt(sum / static_cast<double>(s.size()));
    }
};

} // namespace

TEST_F(Sounds, PlayStopAndASilentResume) {
    Sfx sfx(tone(2000));
    EXPECT_FALSE(sfx.stop()) << "not playing";
    sfx.play(0.5);
    EXPECT_TRUE(sfx.get_playing());
    EXPECT_TRUE(sfx.hasStarted);
    const double half = level();
    EXPECT_GT(half, 0.03);
    EXPECT_TRUE(sfx.stop());
    EXPECT_FALSE(sfx.get_playing());
    EXPECT_GT(sfx.get_position(), 0.05) << "the stop saved where it was";
    EXPECT_EQ(level(), 0);

    const double saved = sfx.get_position();
    sfx.resume();
    EXPECT_TRUE(sfx.get_playing());
    EXPECT_NEAR(sfx.get_position(), saved, 0.03) << "continues from the saved millisecond";
    EXPECT_EQ(level(), 0) << "a resumed sound restarts silent";
    // After a resume the channel is silent while the stored volume is still 0.5, so setting 0.5
    // changes nothing and is skipped. Going through 0 makes the next write a real change that
    // reaches the channel.
    sfx.set_volume(0.5);
    EXPECT_EQ(level(), 0) << "the volume it had: the combined volume is unchanged";
    sfx.set_volume(0);
    sfx.set_volume(0.5);
    EXPECT_NEAR(level(), half, half * 0.1);

    sfx.set_volume(-0.5);
    EXPECT_EQ(sfx.get_volume(), 0);
    EXPECT_EQ(level(), 0);
    sfx.stop();
    EXPECT_EQ(sfx.set_volume(0.8), 0.8);
    EXPECT_EQ(sfx.get_volume(), 0) << "set while stopped, it is lost";
}

TEST_F(Sounds, PanCombinesWithTheGroup) {
    Sfx sfx(tone(1000), nullptr, std::string("fx"));
    // Group and own pan are added and limited to 1: 1 + 0.5 gives 1, and so does 1 + 0.8, so the
    // new value is not stored. With -1 the sum is 0.
    Sfx::setPan(std::string("fx"), 1);
    sfx.play(1, 0.5);
    EXPECT_EQ(sfx._filteredPan, 1);
    sfx.set_pan(0.8);
    EXPECT_EQ(sfx.get_pan(), 0.5) << "the combined pan stays 1: nothing is stored";
    sfx.set_pan(-1);
    EXPECT_EQ(sfx._filteredPan, 0);
    EXPECT_EQ(Sfx::getPan(std::string("none")), 0);
    EXPECT_EQ(Sfx::getVolume(std::nullopt), 1);
}

TEST_F(Sounds, GroupVolumeReachesPlayingAndLaterSounds) {
    auto sound = tone(1000);
    Sfx loud(sound, nullptr, std::string("fx")), quiet(sound, nullptr, std::string("fx"));
    Sfx other(sound, nullptr, std::string("music"));
    loud.play(1);
    quiet.play(0.4);
    other.play(1);
    Sfx::setVolume(std::string("fx"), 0.5);
    EXPECT_DOUBLE_EQ(loud._filteredVol, 0.5);
    EXPECT_DOUBLE_EQ(quiet._filteredVol, 0.2);
    EXPECT_DOUBLE_EQ(other._filteredVol, 1);
    Sfx later(sound, nullptr, std::string("fx"));
    later.play(0.5);
    EXPECT_DOUBLE_EQ(later._filteredVol, 0.25);

    // Changing the group of a playing sound moves it between the lists of playing sounds, so fx
    // now holds loud, quiet, later and other.
    other.set_type(std::string("fx"));
    EXPECT_DOUBLE_EQ(other._filteredVol, 0.5) << "the new group applies at once";
    EXPECT_EQ(Sfx::_typePlaying[std::string("fx")].size(), 4u);
    EXPECT_TRUE(Sfx::_typePlaying[std::string("music")].empty());
}

TEST_F(Sounds, EndsLoopsAndCallsBack) {
    int ends = 0;
    Sfx sfx(tone(50), [&] { ++ends; }, std::string("fx"));
    sfx.play();
    level(100);
    platform::AudioDevice::pump();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sfx.get_playing());
    EXPECT_EQ(sfx.get_position(), 0);
    EXPECT_TRUE(Sfx::_typePlaying[std::string("fx")].empty());

    sfx.loop();
    // Each round renders 70 ms, longer than the 50 ms tone, yet counts a single end, because the
    // loop starts again at the pump. With the earlier play that makes 1 + 3 = 4.
    for (int i = 0; i < 3; ++i) {
        level(60);
        platform::AudioDevice::pump();
    }
    EXPECT_EQ(ends, 4) << "called at every end";
    EXPECT_TRUE(sfx.get_playing()) << "a loop starts again";
    EXPECT_GT(level(20), 0.03);
    EXPECT_NEAR(sfx.get_length(), 0.05, 1e-9);
}

TEST_F(Sounds, SoundClassesShareOneSound) {
    static int made = 0;
    static SoundClass blip{"test.Blip", [] {
                               ++made;
                               return tone(10);
                           }};
    // Sounds are cached by the address of their SoundClass in a static map, so the entry and the
    // counter are reset here to let the test run more than once in a process.
    Sfx::_sounds.erase(&blip);
    made = 0;
    Sfx a(blip), b(blip);
    EXPECT_EQ(a._sound, b._sound);
    EXPECT_EQ(made, 1);
    static SoundClass empty{"test.Empty", [] { return std::shared_ptr<platform::Sound>(); }};
    try {
        Sfx bad(empty);
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Sfx source needs to be of type Class or Sound");
    }
}
