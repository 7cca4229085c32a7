// The layered music. Seven stems share one tempo and one key, D major
// pentatonic (D E F# A B), and every note of every stem is drawn from those
// five notes. Stems can drift apart by whole bars (a silent stem loops at
// its full length, an audible one at the loop length), and with no semitone
// or tritone in the scale any two bars of any two stems still agree.
#include "MusicStems.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace quorvane::gen {

namespace {

using namespace loop;

enum class Voice { Pad, Bass, Lead, Pluck, Glass, Flute, Marimba, Bell, Kick, Shaker, Clave };

struct Note {
    double beat;   // from the loop's start; 48 beats a loop
    double beats;  // held length
    int midi;      // pitch; ignored by the drums
    double velocity;
    Voice voice;
};

// The loop is four sections of three bars, each leaning on one root:
// D, then B, then E, then A. `pad` voices the section, `arp` lists five
// notes of the scale from low to high for patterns.
struct Section {
    int bass;
    int pad[4];
    int arp[5];
};

constexpr Section kSections[4] = {
    {38, {50, 57, 64, 66}, {62, 66, 69, 71, 74}},  // D
    {35, {47, 54, 62, 69}, {59, 62, 66, 69, 71}},  // Bm
    {40, {52, 59, 62, 66}, {64, 66, 69, 71, 76}},  // E
    {33, {45, 52, 59, 66}, {57, 64, 66, 69, 71}},  // A
};

const Section& sectionOfBar(int bar) { return kSections[bar / 3]; }

// Seconds a voice keeps sounding after its held length.
double releaseOf(Voice v) {
    switch (v) {
    case Voice::Pad: return 3.0;
    case Voice::Glass: return 4.0;
    case Voice::Bell: return 3.0;
    case Voice::Pluck: case Voice::Marimba: return 2.0;
    default: return 1.0;
    }
}

// One note's sound at time t (seconds) after its start; `hold` is its held
// length in seconds. Stateful voices keep their filters in the closure.
std::function<double(double)> makeVoice(const Note& n, double hold, uint32_t seed) {
    const double hz = midiToHz(n.midi), vel = n.velocity;
    switch (n.voice) {
    case Voice::Pad:
        return [=](double t) {
            double v = 0;
            // Three slightly detuned saw-like voices with the upper partials
            // rolled off: a soft, wide chord tone. Partials by the sine
            // recurrence sin((k+1)x) = 2 cos x sin kx - sin((k-1)x).
            for (double cents : {-7.0, 0.0, 7.0}) {
                const double x = kTwoPi * hz * std::pow(2.0, cents / 1200) * t + cents;
                const double c2 = 2 * std::cos(x);
                double prev = 0, cur = std::sin(x);
                for (int k = 1; k <= 6; ++k) {
                    v += cur / (k * k * 0.8 + 0.2);
                    const double next = c2 * cur - prev;
                    prev = cur;
                    cur = next;
                }
            }
            return v * 0.12 * vel * sustained(t, 0.7, hold, 1.0);
        };
    case Voice::Bass:
        return [=](double t) {
            const double tone = std::sin(kTwoPi * hz * t) + 0.35 * std::sin(kTwoPi * 2 * hz * t) + 0.1 * std::sin(kTwoPi * 3 * hz * t);
            const double env = std::min(1.0, t / 0.01) * (0.6 + 0.4 * std::exp(-t / 0.3)) * (t < hold ? 1.0 : std::exp(-(t - hold) / 0.15));
            return tone * env * vel * 0.5;
        };
    case Voice::Lead:
        return [=, phase = 0.0](double t) mutable {
            const double vibrato = 1 + 0.004 * std::sin(kTwoPi * 5 * t) * std::min(1.0, t / 0.4);
            phase += kTwoPi * hz * vibrato / kRate;
            // A soft reed: a little second and third harmonic over the sine.
            const double tone = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
            return tone * vel * 0.4 * sustained(t, 0.04, hold, 0.25);
        };
    case Voice::Pluck:
        return [=](double t) {
            // A string: higher partials die sooner.
            double v = 0;
            for (int k = 1; k <= 8; ++k) v += std::sin(kTwoPi * hz * k * t) / std::pow(k, 1.4) * std::exp(-t * (1.2 + 0.9 * k));
            return v * std::min(1.0, t / 0.002) * vel * 0.5;
        };
    case Voice::Glass:
        return [=](double t) {
            const double tone = std::sin(kTwoPi * hz * t) + 0.25 * std::sin(kTwoPi * 2.002 * hz * t) + 0.08 * std::sin(kTwoPi * 3 * hz * t);
            const double tremolo = 1 + 0.25 * std::sin(kTwoPi * 4.5 * t);
            return tone * tremolo * vel * 0.3 * sustained(t, 0.9, hold, 1.4);
        };
    case Voice::Flute:
        return [=, osc = Oscillator(), noise = Noise(seed), breath = Biquad::bandPass(hz * 2, 3, kRate)](double t) mutable {
            const double vibrato = 1 + 0.005 * std::sin(kTwoPi * 5.2 * t) * std::min(1.0, t / 0.3);
            const double s = osc.next(hz * vibrato, kRate);
            const double tone = s + 0.18 * (2 * s * s - 1) + 0.06 * s * s * s;
            return (tone + 0.5 * breath.process(noise.next())) * vel * 0.4 * sustained(t, 0.08, hold, 0.25);
        };
    case Voice::Marimba:
        return [=](double t) { return marimba(hz, t, 0.45) * std::min(1.0, t / 0.002) * vel * 0.45; };
    case Voice::Bell:
        return [=](double t) { return bell(hz, t, 0.9) * std::min(1.0, t / 0.003) * vel * 0.35; };
    case Voice::Kick:
        return [=, osc = Oscillator()](double t) mutable {
            const double f = 45 + 70 * std::exp(-t / 0.035);
            return osc.next(f, kRate) * attackDecay(t, 0.002, 0.16) * vel;
        };
    case Voice::Shaker:
        return [=, noise = Noise(seed), bp = Biquad::bandPass(5200, 1.2, kRate)](double t) mutable {
            return bp.process(noise.next()) * attackDecay(t, 0.006, 0.045) * vel * 1.5;
        };
    case Voice::Clave:
        return [=](double t) {
            return (std::sin(kTwoPi * 1760 * t) * std::exp(-t / 0.03) + 0.4 * std::sin(kTwoPi * 2640 * t) * std::exp(-t / 0.015)) *
                   std::min(1.0, t / 0.001) * vel * 0.5;
        };
    }
    return [](double) { return 0.0; };
}

// Renders the notes as an endless loop and cuts one loop plus the overlap
// out of it. The notes are drawn once into a ring of one loop's length, so
// tails that run past the end ring on into the start exactly as they do when
// the loop repeats; three copies of the ring then go through the reverb and
// the cut is taken from the second, with the first one's reverb still
// ringing. The overlap thus equals the opening, and fades to silence.
Signal renderLoop(const std::vector<Note>& notes, double reverb, double rmsTarget, double peakLimit) {
    Signal ring(kRate, kLoopSeconds);
    const size_t period = ring.samples.size();
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        const double hold = n.beats * kBeatSeconds;
        const size_t first = ring.indexAt(n.beat * kBeatSeconds);
        const size_t count = ring.indexAt(hold + releaseOf(n.voice));
        auto voice = makeVoice(n, hold, uint32_t(i + 1));
        for (size_t k = 0; k < count; ++k) ring.samples[(first + k) % period] += voice(double(k) / kRate);
    }
    Signal passes(kRate, 0);
    for (int pass = 0; pass < 3; ++pass) passes.samples.insert(passes.samples.end(), ring.samples.begin(), ring.samples.end());
    if (reverb > 0) addReverb(passes, reverb, 1.8);

    const size_t from = period;
    const size_t overlap = size_t(kOverlapSeconds * kRate);
    Signal out(kRate, 0);
    out.samples.assign(passes.samples.begin() + from, passes.samples.begin() + from + period + overlap);

    // The cut must repeat: the overlap has to match the opening sample for
    // sample, or the hand-over would be heard.
    double worst = 0;
    for (size_t i = 0; i < overlap; ++i) worst = std::max(worst, std::abs(out.samples[period + i] - out.samples[i]));
    if (worst > 1e-4 * std::max(out.peak(), 1e-9)) throw std::runtime_error("music loop does not repeat");

    // The fresh copy starts up to an update late, so the two copies are never
    // quite in phase and their sum behaves more like two unrelated sounds:
    // an equal-power fade keeps the level steadier under the fresh copy's
    // linear rise than a linear one, which dips by 3 dB half way.
    for (size_t i = 0; i < overlap; ++i) out.samples[period + i] *= std::cos(kTwoPi / 4 * double(i) / overlap);
    out.normalise(rmsTarget, peakLimit);
    return out;
}

// Adds a pattern to every bar: (beat in bar, length, arp index, velocity).
struct Step {
    double beat, beats;
    int arp;
    double velocity;
};

void everyBar(std::vector<Note>& notes, const std::vector<Step>& steps, int transpose, Voice voice) {
    for (int bar = 0; bar < kBars; ++bar)
        for (const auto& s : steps)
            notes.push_back({bar * 4 + s.beat, s.beats, sectionOfBar(bar).arp[s.arp] + transpose, s.velocity, voice});
}

// A tune written out as (beat, length, pitch) over the whole loop.
void tune(std::vector<Note>& notes, const std::vector<std::array<double, 3>>& line, double velocity, Voice voice) {
    for (const auto& n : line) notes.push_back({n[0], n[1], int(n[2]), velocity, voice});
}

// Named pitches of the scale, octave 4 and 5 (plus the low A and B).
enum Pitch { A3 = 57, B3 = 59, D4 = 62, E4 = 64, Fs4 = 66, A4 = 69, B4 = 71, D5 = 74, E5 = 76, Fs5 = 78, A5 = 81, B5 = 83, D6 = 86 };

// Levels: the game plays the two themes at 0.4 of the stem volume (0.1 in a
// level) and the element stems at up to 0.6, several at once, so the themes
// are mastered louder and the element stems leave room for each other.
Signal mainTheme() {
    std::vector<Note> n;
    for (int bar = 0; bar < kBars; ++bar) {
        const auto& s = sectionOfBar(bar);
        for (int p : s.pad) n.push_back({bar * 4.0, 4, p, 0.4, Voice::Pad});
        n.push_back({bar * 4.0, 2.5, s.bass, 0.8, Voice::Bass});
        n.push_back({bar * 4.0 + 2.5, 0.5, s.bass + 7, 0.6, Voice::Bass});
        n.push_back({bar * 4.0 + 3, 1, s.bass + 12, 0.6, Voice::Bass});
    }
    tune(n, {{0, 1.5, Fs5}, {1.5, .5, E5}, {2, 1, D5}, {3, 1, A4}, {4, 1.5, B4}, {5.5, .5, D5}, {6, 2, E5},
             {8, 1, Fs5}, {9, 1, A5}, {10, 1, Fs5}, {11, 1, E5},
             {12, 1.5, D5}, {13.5, .5, B4}, {14, 2, A4}, {16, 1, Fs4}, {17, 1, A4}, {18, 2, B4}, {20, 3, D5},
             {24, 1.5, E5}, {25.5, .5, Fs5}, {26, 1, A5}, {27, 1, Fs5}, {28, 1, E5}, {29, 1, D5}, {30, 2, B4}, {32, 3, E5},
             {36, 1.5, A5}, {37.5, .5, Fs5}, {38, 2, E5}, {40, 1, D5}, {41, 1, E5}, {42, 1, Fs5}, {43, 1, E5},
             {44, 2, A4}, {46, 1, B4}, {47, 1, D5}},
         0.9, Voice::Lead);
    return renderLoop(n, 0.25, 0.16, 0.8);
}

// The credits theme: the same harmony, brighter: harp arpeggios and bells.
Signal creditsTheme() {
    std::vector<Note> n;
    everyBar(n, {{0, .5, 0, .5}, {.5, .5, 1, .4}, {1, .5, 2, .45}, {1.5, .5, 3, .4},
                 {2, .5, 4, .5}, {2.5, .5, 3, .4}, {3, .5, 2, .45}, {3.5, .5, 1, .4}},
             0, Voice::Pluck);
    for (int bar = 0; bar < kBars; ++bar) {
        const auto& s = sectionOfBar(bar);
        n.push_back({bar * 4.0, 3.5, s.bass, 0.7, Voice::Bass});
        for (int p : s.pad) n.push_back({bar * 4.0, 4, p, 0.25, Voice::Pad});
    }
    tune(n, {{0, 1, A5}, {1, .5, Fs5}, {1.5, .5, A5}, {2, 1, B5}, {3, 1, A5}, {4, 1, Fs5}, {5, 1, E5}, {6, 2, D5},
             {8, 1, E5}, {9, 1, Fs5}, {10, 2, A5},
             {12, 1, B5}, {13, .5, A5}, {13.5, .5, Fs5}, {14, 2, D5}, {16, 1, Fs5}, {17, 1, E5}, {18, 1, D5}, {19, 1, B4}, {20, 4, D5},
             {24, 1, E5}, {25, 1, Fs5}, {26, 1, A5}, {27, 1, B5}, {28, 2, D6}, {30, 2, B5}, {32, 2, A5}, {34, 2, Fs5},
             {36, 1, E5}, {37, 1, Fs5}, {38, 2, A5}, {40, 1, B5}, {41, 1, A5}, {42, 1, Fs5}, {43, 1, E5},
             {44, 2, D5}, {46, 1, E5}, {47, 1, Fs5}},
         0.8, Voice::Bell);
    return renderLoop(n, 0.3, 0.16, 0.8);
}

// Helium, the noble gas: slow glassy tones high above, two to a bar.
Signal heliumStem() {
    std::vector<Note> n;
    everyBar(n, {{0, 2, 3, .5}, {2, 2, 4, .45}}, 12, Voice::Glass);
    return renderLoop(n, 0.4, 0.08, 0.5);
}

// Hydrogen, the lightest: a quick, high plucked arpeggio in eighths.
Signal hydrogenStem() {
    std::vector<Note> n;
    everyBar(n, {{0, .4, 0, .55}, {.5, .4, 2, .35}, {1, .4, 4, .5}, {1.5, .4, 2, .35},
                 {2, .4, 1, .5}, {2.5, .4, 3, .35}, {3, .4, 4, .5}, {3.5, .4, 3, .35}},
             12, Voice::Pluck);
    return renderLoop(n, 0.25, 0.08, 0.5);
}

// Oxygen: a breathy flute line that answers the main tune in its gaps.
Signal oxygenStem() {
    std::vector<Note> n;
    tune(n, {{2, 1, B4}, {3, 1, A4}, {4, 3, Fs4}, {10, 1, A4}, {11, 1, B4},
             {12, 3, D5}, {15, 1, B4}, {16, 2, A4}, {18, 2, Fs4}, {20, 4, A4},
             {24, 2, B4}, {26, 2, D5}, {28, 3, E5}, {31, 1, D5}, {32, 4, B4},
             {36, 2, E5}, {38, 2, D5}, {40, 2, B4}, {42, 2, A4}, {44, 2, Fs4}, {46, 2, A4}},
         0.7, Voice::Flute);
    return renderLoop(n, 0.3, 0.08, 0.5);
}

// Nitrogen: the beat. Soft kick, shaker eighths and a clave; no pitch, so
// it fits any bar of any other stem.
Signal nitrogenStem() {
    std::vector<Note> n;
    for (int bar = 0; bar < kBars; ++bar) {
        const double b = bar * 4.0;
        n.push_back({b, .5, 0, 0.9, Voice::Kick});
        n.push_back({b + 2, .5, 0, 0.8, Voice::Kick});
        if (bar % 3 == 2) n.push_back({b + 3.5, .5, 0, 0.5, Voice::Kick});
        for (int e = 0; e < 8; ++e) n.push_back({b + e * 0.5, .25, 0, e % 2 ? 0.45 : 0.25, Voice::Shaker});
        n.push_back({b + (bar % 2 ? 3 : 1.5), .25, 0, 0.5, Voice::Clave});
    }
    return renderLoop(n, 0.15, 0.07, 0.5);
}

// Carbon: a warm wooden counter-line in the middle register.
Signal carbonStem() {
    std::vector<Note> n;
    everyBar(n, {{0, .75, 0, .7}, {.75, .75, 2, .55}, {1.5, 1, 4, .6}, {2.5, .5, 3, .5}, {3, 1, 1, .55}}, -12, Voice::Marimba);
    return renderLoop(n, 0.25, 0.08, 0.5);
}

} // namespace

std::vector<MusicStem> musicStems() {
    return {
        {"audio/music/music.wav", mainTheme},
        {"audio/music/congrats.wav", creditsTheme},
        {"audio/music/helium.wav", heliumStem},
        {"audio/music/hydrogen.wav", hydrogenStem},
        {"audio/music/oxygen.wav", oxygenStem},
        {"audio/music/nitrogen.wav", nitrogenStem},
        {"audio/music/carbon.wav", carbonStem},
    };
}

} // namespace quorvane::gen
