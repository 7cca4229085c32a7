#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Application.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/SoundMixer.h"
#include "platform/Time.h"
#include "platform/Timer.h"
#include "platform/detail/AudioInternal.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// A 16-bit PCM WAV file holding a sine tone.
std::vector<uint8_t> sineWav(double hz, double ms, double amplitude = 0.5, int channels = 1, int rate = kRate) {
    const uint32_t frames = static_cast<uint32_t>(std::lround(ms * rate / 1000.0));
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);
    put16(b, static_cast<uint16_t>(channels));
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate * channels * 2));
    put16(b, static_cast<uint16_t>(channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * kPi * hz * i / rate)));
        for (int c = 0; c < channels; ++c)
            put16(b, static_cast<uint16_t>(s));
    }
    return b;
}

struct Levels {
    double leftRms = 0, rightRms = 0;
    double hz = 0; // from the rising zero crossings of the left channel
};

Levels measure(const std::vector<float>& stereo) {
    Levels l;
    const size_t frames = stereo.size() / 2;
    int rising = 0;
    size_t first = 0, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double left = stereo[2 * i], right = stereo[2 * i + 1];
        l.leftRms += left * left;
        l.rightRms += right * right;
        if (i > 0 && stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (rising == 0)
                first = i;
            last = i;
            ++rising;
        }
    }
    l.leftRms = std::sqrt(l.leftRms / static_cast<double>(frames));
    l.rightRms = std::sqrt(l.rightRms / static_cast<double>(frames));
    if (rising > 1)
        l.hz = (rising - 1) * static_cast<double>(kRate) / static_cast<double>(last - first);
    return l;
}

bool silent(const std::vector<float>& samples) {
    for (float s : samples)
        if (s != 0.0f)
            return false;
    return true;
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override { AudioDevice::openLoopback(kRate, 2); }
    void TearDown() override {
        SoundMixer::setSoundTransform(SoundTransform());
        AudioDevice::close();
    }
    static std::vector<float> renderMs(double ms) {
        return AudioDevice::render(static_cast<int>(std::lround(ms * kRate / 1000.0)));
    }
};

TEST_F(Loopback, ToneComesOutAtItsFrequencyAndLevel) {
    auto sound = Sound::fromBytes(sineWav(440, 1000, 0.5));
    EXPECT_NEAR(sound->length(), 1000.0, 0.01);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    renderMs(10); // past the start-up ramp of the mixer
    const Levels l = measure(renderMs(250));
    EXPECT_NEAR(l.hz, 440.0, 5.0);
    // A centred mono sine of amplitude 0.5 has an RMS of 0.354, shared by two
    // speakers.
    EXPECT_GT(l.leftRms, 0.15);
    EXPECT_LT(l.leftRms, 0.40);
    EXPECT_NEAR(l.leftRms, l.rightRms, 0.02);

    // Half the volume halves the level.
    channel->setSoundTransform(SoundTransform(0.5, 0));
    renderMs(20);
    const Levels half = measure(renderMs(100));
    EXPECT_NEAR(half.leftRms / l.leftRms, 0.5, 0.05);
    channel->stop();
}

TEST_F(Loopback, ZeroVolumeIsSilent) {
    auto sound = Sound::fromBytes(sineWav(440, 500));
    SoundTransform mute(0, 0);
    auto channel = sound->play(0, 0, &mute);
    ASSERT_TRUE(channel);
    EXPECT_TRUE(silent(renderMs(100)));

    // The global mixer volume silences channels playing at full volume.
    channel->setSoundTransform(SoundTransform());
    SoundMixer::setSoundTransform(SoundTransform(0, 0));
    renderMs(20);
    EXPECT_TRUE(silent(renderMs(100)));
    SoundMixer::setSoundTransform(SoundTransform(1, 0));
    renderMs(20);
    EXPECT_FALSE(silent(renderMs(50)));
}

// A channel turned down to nothing rests, and turned up again it is heard
// exactly where a channel that kept playing would be; its position runs on
// meanwhile and it ends on time even when it ends unheard.
TEST_F(Loopback, ASilentChannelRestsAndPlaysOnWhereItWouldHaveBeen) {
    // A rising tone, so every stretch of it sounds different.
    std::vector<uint8_t> wav = sineWav(200, 1000, 0.5, 2);
    for (size_t i = 44, f = 0; i + 3 < wav.size(); i += 4, ++f) {
        const double t = static_cast<double>(f) / kRate;
        const auto v = static_cast<int16_t>(std::lround(0.5 * 32767 * std::sin(2 * kPi * (200 + 400 * t) * t)));
        for (size_t c = 0; c < 2; ++c) {
            wav[i + 2 * c] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
            wav[i + 2 * c + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        }
    }
    auto sound = Sound::fromBytes(wav);
    auto heardThrough = sound->play();
    ASSERT_TRUE(heardThrough);
    const auto reference = renderMs(900);
    heardThrough->stop();
    renderMs(20);

    for (const double silentFrom : {0.0, 100.0, 233.0}) {
        SCOPED_TRACE(testing::Message() << "silent from " << silentFrom << " ms");
        const SoundTransform loud(1, 0), mute(0, 0);
        auto channel = sound->play(0, 0, silentFrom == 0 ? &mute : &loud);
        ASSERT_TRUE(channel);
        if (silentFrom > 0)
            renderMs(silentFrom);
        channel->setSoundTransform(mute);
        EXPECT_TRUE(channel->resting());
        renderMs(10); // the fade-out of the volume change
        EXPECT_TRUE(silent(renderMs(300 - silentFrom - 10 + 300)));
        EXPECT_NEAR(channel->position(), 600, 0.1);
        EXPECT_TRUE(channel->playing());

        channel->setSoundTransform(loud);
        EXPECT_FALSE(channel->resting());
        const auto heard = renderMs(300);
        // Past the first few samples, where the mixer eases the volume in,
        // every sample is the one the channel played through gave.
        double worst = 0;
        for (size_t i = 2 * 64; i < heard.size(); ++i)
            worst = std::max(worst, std::abs(double(heard[i]) - double(reference[2 * size_t(0.6 * kRate) + i])));
        EXPECT_LT(worst, 1e-6);
        channel->stop();
        renderMs(20);
    }

    // Silent to the end: it ends on time, unheard, and stopping a resting
    // channel keeps its place.
    auto quiet = sound->play(0, 0);
    ASSERT_TRUE(quiet);
    int completions = 0;
    quiet->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completions; });
    quiet->setSoundTransform(SoundTransform(0, 0));
    renderMs(990);
    AudioDevice::pump();
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(quiet->position(), 990, 0.1);
    renderMs(20);
    quiet->setSoundTransform(SoundTransform(1, 0)); // too late to be heard
    EXPECT_TRUE(silent(renderMs(50)));
    AudioDevice::pump();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(quiet->playing());
    EXPECT_NEAR(quiet->position(), 1000, 0.01);

    auto stopped = sound->play(100, 0, nullptr);
    stopped->setSoundTransform(SoundTransform(0, 0));
    renderMs(250);
    stopped->stop();
    EXPECT_NEAR(stopped->position(), 350, 0.1);
    renderMs(100);
    EXPECT_NEAR(stopped->position(), 350, 0.1);

    // Loops are queued pass by pass and keep their source playing.
    auto looping = sound->play(0, 2);
    looping->setSoundTransform(SoundTransform(0, 0));
    EXPECT_FALSE(looping->resting());
    looping->stop();
}

TEST_F(Loopback, PanMovesEnergyToOneSide) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
        auto sound = Sound::fromBytes(sineWav(300, 500, 0.5, channels));
        SoundTransform left(1, -1), right(1, 1);
        auto a = sound->play(0, 0, &left);
        renderMs(20);
        const Levels l = measure(renderMs(100));
        a->stop();
        auto b = sound->play(0, 0, &right);
        renderMs(20);
        const Levels r = measure(renderMs(100));
        b->stop();
        EXPECT_GT(l.leftRms, 4 * l.rightRms);
        EXPECT_GT(r.rightRms, 4 * r.leftRms);
    }
}

TEST_F(Loopback, PositionStartOffsetAndStop) {
    auto sound = Sound::fromBytes(sineWav(440, 1000));
    auto channel = sound->play(500);
    ASSERT_TRUE(channel);
    EXPECT_NEAR(channel->position(), 500, 1);
    renderMs(200);
    EXPECT_NEAR(channel->position(), 700, 25);

    int completions = 0;
    channel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completions; });
    channel->stop();
    const double stoppedAt = channel->position();
    EXPECT_NEAR(stoppedAt, 700, 25);
    EXPECT_FALSE(channel->playing());
    renderMs(10); // the mixer fades a stopped source out over a few samples
    EXPECT_TRUE(silent(renderMs(600)));
    AudioDevice::pump();
    EXPECT_EQ(completions, 0); // stopping is not completing
    EXPECT_EQ(channel->position(), stoppedAt);
}

TEST_F(Loopback, SoundCompleteOnceAtTheEndAfterLoops) {
    auto sound = Sound::fromBytes(sineWav(440, 100));
    struct Case {
        double start;
        int loops;
        double playsForMs;
    };
    for (const Case c : {Case{0, 0, 100}, Case{0, 2, 300}, Case{50, 1, 100}, Case{40, 0, 60}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " loops " << c.loops);
        auto channel = sound->play(c.start, c.loops);
        ASSERT_TRUE(channel);
        int completions = 0;
        channel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event& e) {
            ++completions;
            EXPECT_EQ(e.target, channel.get());
        });
        double rendered = 0;
        while (rendered < c.playsForMs - 20) {
            renderMs(10);
            rendered += 10;
            AudioDevice::pump();
            ASSERT_EQ(completions, 0) << "after " << rendered << " ms";
            if (c.loops > 0) {
                EXPECT_GE(channel->position(), c.start - 0.5);
            }
        }
        renderMs(40);
        AudioDevice::pump();
        AudioDevice::pump();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(channel->playing());
        EXPECT_NEAR(channel->position(), sound->length(), 0.01);
    }
}

TEST_F(Loopback, StartingAtTheEndCompletesAtOnce) {
    auto sound = Sound::fromBytes(sineWav(440, 100));
    auto channel = sound->play(250);
    ASSERT_TRUE(channel);
    int completions = 0;
    channel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completions; });
    AudioDevice::pump();
    EXPECT_EQ(completions, 1);
}

TEST_F(Loopback, AChannelStoppedByAnEarlierReportOfTheSamePumpReportsNothing) {
    auto sound = Sound::fromBytes(sineWav(440, 50));
    auto first = sound->play();
    auto second = sound->play();
    ASSERT_TRUE(first && second);
    int firstDone = 0, secondDone = 0;
    first->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) {
        ++firstDone;
        second->stop();
    });
    second->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++secondDone; });
    renderMs(100); // both have ended by the next pump
    AudioDevice::pump();
    AudioDevice::pump();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 0);
    EXPECT_FALSE(second->playing());
}

TEST_F(Loopback, CompletionListenerMayPlayAgain) {
    auto sound = Sound::fromBytes(sineWav(440, 50));
    std::shared_ptr<SoundChannel> current = sound->play();
    int restarts = 0;
    std::function<void(Event&)> again = [&](Event&) {
        if (++restarts < 3) {
            current = sound->play();
            current->addEventListener(SoundChannel::SOUND_COMPLETE, again);
        }
    };
    current->addEventListener(SoundChannel::SOUND_COMPLETE, again);
    for (int i = 0; i < 30; ++i) {
        renderMs(10);
        AudioDevice::pump();
    }
    EXPECT_EQ(restarts, 3);
}

TEST_F(Loopback, RunningOutOfChannelsGivesNull) {
    auto sound = Sound::fromBytes(sineWav(440, 100));
    std::vector<std::shared_ptr<SoundChannel>> channels;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        if (auto c = sound->play())
            channels.push_back(c);
        else
            ++refused;
    }
    EXPECT_GE(channels.size(), 32u);
    EXPECT_GT(refused, 0);
    for (auto& c : channels)
        c->stop();
    EXPECT_TRUE(sound->play());
}

TEST(SoundFiles, BadDataIsAClearError) {
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', ' ', 'f', 'i', 'l', 'e'},
        // A RIFF WAVE header cut short before its format chunk.
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
    };
    // The same from files, which the decoder reads itself.
    const fs::path dir = fs::path(std::getenv("QUORVANE_TEST_TMP") ? std::getenv("QUORVANE_TEST_TMP")
                                                                     : fs::temp_directory_path().string());
    fs::create_directories(dir);
    for (size_t i = 0; i < bad.size(); ++i) {
        const fs::path file = dir / ("sound-bad-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".wav");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bad[i].data()),
                                                    static_cast<std::streamsize>(bad[i].size()));
        EXPECT_THROW(Sound::fromBytes(bad[i], "bad.wav"), Error);
        EXPECT_THROW(Sound::fromFile(file.string()), Error) << i;
        fs::remove(file);
    }
    EXPECT_THROW(Sound::fromFile("/nonexistent/x.wav"), Error);

    // Format chunk naming a codec nobody decodes.
    auto wav = sineWav(440, 10);
    wav[20] = 0x55; // MPEG layer 3 tag
    EXPECT_THROW(Sound::fromBytes(wav, "mp3-in-wav.wav"), Error);
}

TEST(SoundFiles, StereoAndRatesDecode) {
    auto sound = Sound::fromBytes(sineWav(440, 250, 0.5, 2, 22050));
    EXPECT_NEAR(sound->length(), 250.0, 0.1);

    // A file decodes to the very samples its bytes do.
    const fs::path file = fs::temp_directory_path() / ("sound-stereo-" + std::to_string(::getpid()) + ".wav");
    const auto bytes = sineWav(440, 250, 0.5, 2, 22050);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    auto fromFile = Sound::fromFile(file.string());
    fs::remove(file);
    EXPECT_EQ(fromFile->data()->samples, sound->data()->samples);
    EXPECT_EQ(fromFile->data()->channels, 2);
    EXPECT_EQ(fromFile->data()->rate, 22050);
}

} // namespace

// The application's own loop, on virtual time, services the sounds once a
// frame: a loopback device standing in for the sound card renders what the
// clock has moved on by, and the loop must keep a long looping sound fed
// through a stall and report ends within a frame.
TEST_F(Loopback, TheLoopKeepsSoundsFedAndReportsTheirEndsWithinAFrame) {
    auto clock = std::make_shared<VirtualClock>(1000);
    Time::setClock(clock);
    auto shortSound = Sound::fromBytes(sineWav(440, 100));
    auto loopSound = Sound::fromBytes(sineWav(330, 200));
    std::shared_ptr<SoundChannel> shortChannel, loopChannel;
    int64_t shortStart = 0, shortEnd = -1, loopStart = 0, loopEnd = -1;
    int64_t rendered = 0;
    std::vector<double> quietChunks; // clock readings of 10 ms with nothing heard while the loop played
    std::shared_ptr<Timer> device, stall;
    int frames = 0;

    ApplicationConfig config;
    config.headless = true;
    config.width = 32;
    config.height = 32;
    Application::run(config, [&](Stage&) {
        rendered = clock->nowMs();
        // The sound card: a timer serviced with every frame renders the
        // samples of the time that passed.
        device = std::make_shared<Timer>(1);
        device->addEventListener(Timer::TIMER, [&](Event&) {
            for (; rendered + 10 <= clock->nowMs(); rendered += 10) {
                const Levels l = measure(renderMs(10));
                const bool looping = loopChannel && loopEnd < 0 && rendered >= loopStart + 20 &&
                                     rendered + 10 <= loopStart + 4000 - 20;
                if (looping && l.leftRms < 0.05)
                    quietChunks.push_back(static_cast<double>(rendered));
            }
            if (++frames == 330)
                Application::quit();
        });
        device->start();
        shortChannel = shortSound->play();
        shortStart = clock->nowMs();
        shortChannel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { shortEnd = clock->nowMs(); });
        loopChannel = loopSound->play(0, 19); // 20 passes: four seconds
        loopStart = clock->nowMs();
        loopChannel->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { loopEnd = clock->nowMs(); });
        // Half way, a frame that takes 300 ms: the card plays on meanwhile.
        stall = std::make_shared<Timer>(2000, 1);
        stall->addEventListener(Timer::TIMER, [&](Event&) { clock->set(clock->nowMs() + 300); });
        stall->start();
    });
    Time::stopAllTimers();
    Time::setClock(nullptr);

    const double frame = 1000.0 / 60;
    // An end is heard once the samples up to it were rendered, at the latest
    // 10 ms after it, and reported at the frame after that.
    ASSERT_GE(shortEnd, 0) << "the short sound reported its end";
    EXPECT_GE(shortEnd, shortStart + 100);
    EXPECT_LE(shortEnd, shortStart + 100 + 10 + frame + 1);
    ASSERT_GE(loopEnd, 0) << "the looping sound reported its end";
    EXPECT_GE(loopEnd, loopStart + 4000);
    EXPECT_LE(loopEnd, loopStart + 4000 + 10 + frame + 1);
    EXPECT_EQ(quietChunks, std::vector<double>{}) << "the loop never ran dry";
}

