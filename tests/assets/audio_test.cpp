// Listens to the built sounds and music by measuring them: lengths, levels,
// clean ends, the pitch sets of the bond voices, the seamless loops of the
// music stems and the loudest mixes the game makes of the effects.
#include "asset_files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/Sound.h"

namespace {

using namespace assetfiles;
using platform::Assets;

// The fundamental of a pitched sound, by normalised autocorrelation over a
// window shortly after the strike: the shortest period whose correlation is
// within 10% of the best, so a strong octave does not pass for the note.
std::optional<double> pitchOf(const Pcm& pcm, double startSeconds = 0.03) {
    const int rate = pcm.spec.freq;
    const size_t n = 4096, first = size_t(startSeconds * rate);
    if (pcm.samples.size() < first + n) return std::nullopt;
    const double* x = pcm.samples.data() + first;
    const int shortest = rate / 2500, longest = rate / 60;
    std::vector<double> r(longest + 2, 0.0);
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
        double num = 0, e1 = 0, e2 = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            num += x[i] * x[i + lag];
            e1 += x[i] * x[i];
            e2 += x[i + lag] * x[i + lag];
        }
        r[lag] = num / std::sqrt(e1 * e2 + 1e-12);
    }
    const double best = *std::max_element(r.begin() + shortest, r.begin() + longest + 1);
    for (int lag = shortest; lag <= longest; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            // A parabola through the peak and its neighbours places it between samples.
            const double curve = r[lag - 1] - 2 * r[lag] + r[lag + 1];
            const double shift = curve != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / curve : 0;
            return rate / (lag + shift);
        }
    }
    return std::nullopt;
}

// Adds `sound` at `gain` into `mix`, starting `at` samples in.
void mixIn(std::vector<double>& mix, const Pcm& sound, size_t at, double gain) {
    if (mix.size() < at + sound.samples.size()) mix.resize(at + sound.samples.size(), 0.0);
    for (size_t i = 0; i < sound.samples.size(); ++i) mix[at + i] += sound.samples[i] * gain;
}

std::array<Pcm, 8> voices(const std::string& stem) {
    std::array<Pcm, 8> out;
    for (int i = 0; i < 8; ++i) out[i] = loadPcm("audio/sounds/" + stem + std::to_string(i) + ".wav");
    return out;
}

} // namespace

TEST(Sounds, AreShortCleanMonoPcm) {
    for (const auto& path : pathsOfType("sound")) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(Assets::getSound(path, false));
        const Pcm pcm = loadPcm(path);
        ASSERT_EQ(pcm.spec.format, AUDIO_S16LSB);
        ASSERT_EQ(pcm.spec.channels, 1);
        ASSERT_FALSE(pcm.samples.empty());
        EXPECT_GT(pcm.seconds(), 0.05);
        EXPECT_LT(pcm.seconds(), 5.0);
        const double peak = peakOf(pcm.samples);
        EXPECT_GT(peak, 0.1) << "nearly silent";
        EXPECT_LT(peak, 0.99) << "clipped";
        // Starting or stopping away from zero clicks.
        EXPECT_LT(std::abs(pcm.samples.front()), 0.02);
        EXPECT_LT(std::abs(pcm.samples.back()), 0.02);
    }
}

// bond0 to bond7 are told apart by pitch alone (an atom's sound number picks
// one), and the solved level rings the same eight notes as bells.
TEST(Sounds, BondVoicesAreTwoMatchingRisingPitchSets) {
    const auto bonds = voices("bond"), wins = voices("bondwin");
    double lastBond = 0, lastWin = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto bond = pitchOf(bonds[i]), win = pitchOf(wins[i]);
        ASSERT_TRUE(bond && win) << "no clear pitch";
        EXPECT_GT(*bond, lastBond * 1.1) << "not a clear step above the voice below";
        EXPECT_GT(*win, lastWin * 1.1);
        EXPECT_NEAR(*win / *bond, 1.0, 0.03) << "bell and bond of one number differ in pitch";
        lastBond = *bond;
        lastWin = *win;
    }
    // The solved-level bells ring on longer than the bond taps.
    EXPECT_GT(wins[0].seconds(), bonds[0].seconds());
}

// A blocked move buzzes: low and rough, well under every bond voice.
TEST(Sounds, NopeIsALowShortBuzz) {
    const Pcm nope = loadPcm("audio/sounds/nope.wav");
    const auto pitch = pitchOf(nope);
    ASSERT_TRUE(pitch);
    EXPECT_LT(*pitch, 200.0);
    EXPECT_LT(*pitch, *pitchOf(loadPcm("audio/sounds/bond0.wav")) / 2);
    EXPECT_LT(nope.seconds(), 0.5);
}

// The loudest stacks of effects the game makes, at the default volumes
// (stored "sfxVolume" 1, effect factor 0.5): a move that bonds atoms of
// several sound numbers plays their voices in one update at gain 0.5, and a
// solved level rings two bells every 5 updates, one pair per bond, at gain
// 0.625. Both must stay below full scale with room left for the music.
TEST(Sounds, TheGamesLoudestEffectStacksStayBelowFullScale) {
    const auto bonds = voices("bond"), wins = voices("bondwin");
    ASSERT_EQ(bonds[0].spec.freq, wins[0].spec.freq);
    const size_t step = size_t(bonds[0].spec.freq * 5 / 60);
    const int pairs = 12;

    auto completion = [&](const std::array<int, 2 * pairs>& ids) {
        std::vector<double> mix;
        for (int k = 0; k < pairs; ++k)
            for (int j = 0; j < 2; ++j) mixIn(mix, wins[ids[2 * k + j]], k * step, 0.625);
        return peakOf(mix);
    };
    // Every atom on one sound number rings the same bell over and over; other
    // levels mix the numbers (a fixed sequence, so the test is repeatable).
    for (int id = 0; id < 8; ++id) {
        std::array<int, 2 * pairs> same;
        same.fill(id);
        EXPECT_LT(completion(same), 0.9) << "every atom on sound number " << id;
    }
    std::mt19937 numbers(12345);
    for (int trial = 0; trial < 8; ++trial) {
        std::array<int, 2 * pairs> mixed;
        for (int& id : mixed) id = int(numbers() % 8);
        EXPECT_LT(completion(mixed), 0.9) << "trial " << trial;
    }

    auto chord = [&](int voicesStruck) {
        std::vector<double> mix;
        for (int i = 0; i < voicesStruck; ++i) mixIn(mix, bonds[i], 0, 0.5);
        return peakOf(mix);
    };
    EXPECT_LT(chord(4), 0.8);
    EXPECT_LT(chord(8), 1.05) << "all eight sound numbers bonding in one move";
}

// The game starts a fresh copy of a stem once the playing one is within
// 3.025 s of its end and lets the old one play out. So every stem must end
// with that long a copy of its own opening, fading out as the fresh copy
// rises from silence; all stems share one length and rate so they stay in
// step.
TEST(Music, StemsEndWithTheirOpeningFadingOut) {
    const auto stems = pathsOfType("music");
    ASSERT_EQ(stems.size(), 7u);
    size_t length = 0;
    int rate = 0;
    for (const auto& path : stems) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(Assets::getSound(path, false));
        const Pcm pcm = loadPcm(path);
        ASSERT_EQ(pcm.spec.format, AUDIO_S16LSB);
        ASSERT_EQ(pcm.spec.channels, 1);
        if (!length) length = pcm.samples.size(), rate = pcm.spec.freq;
        EXPECT_EQ(pcm.samples.size(), length);
        EXPECT_EQ(pcm.spec.freq, rate);
        const size_t overlap = size_t(3.025 * pcm.spec.freq);
        ASSERT_GT(pcm.seconds(), 30.0);
        EXPECT_LT(pcm.seconds(), 65.0);
        const double peak = peakOf(pcm.samples);
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(peak, 0.99);

        const size_t loop = pcm.samples.size() - overlap;
        double worst = 0;
        for (size_t i = 0; i < overlap; ++i) {
            const double fade = std::cos(M_PI / 2 * double(i) / overlap);  // equal-power fade-out
            worst = std::max(worst, std::abs(pcm.samples[loop + i] - pcm.samples[i] * fade));
        }
        EXPECT_LE(worst, 2.0 / 32768) << "the overlap does not repeat the opening";
        EXPECT_LT(std::abs(pcm.samples.back()), 0.002) << "the overlap does not fade out";
    }
}
