// The game's sound effects. All are short, mono, 44.1 kHz, built from sines,
// simple FM and filtered noise with exponential envelopes. Pitched sounds
// use D major pentatonic, the key of the music, so overlapping bonds and
// music never clash.
//
// Peak levels leave room for the sounds the game stacks: a move that forms
// bonds plays one bond voice per atom number at once (up to eight), and a
// solved level rings two bells every 5 updates for each of its bonds while
// the music plays on. At the default volumes those mixes stay below full
// scale (tests/assets checks the worst of them), so the single sounds sit
// around half scale.
#include "SoundEffects.h"

#include <algorithm>
#include <string>

namespace quorvane::gen {

namespace {

constexpr int kRate = 44100;

// D5 E5 F#5 A5 B5 D6 E6 F#6: the bond voices, rising with the atom's number.
constexpr int kBondNotes[8] = {74, 76, 78, 81, 83, 86, 88, 90};

Signal finish(Signal s, double peak) {
    s.softenEnds(0.004);
    s.normalise(1.0, peak);
    return s;
}

// A light tap for moves along one axis; x and y differ in pitch.
Signal tick(double hz) {
    Signal s(kRate, 0.12);
    Oscillator osc;
    Noise noise(17);
    auto lp = Biquad::lowPass(3000, 0.7, kRate);
    s.add(0, 0.12, [&](double t) {
        const double f = hz * (1 + 0.25 * std::exp(-t / 0.01));
        const double tone = osc.next(f, kRate);
        const double click = lp.process(noise.next()) * std::exp(-t / 0.004) * 0.5;
        return (tone * (1 - std::exp(-t / 0.002)) * std::exp(-t / 0.03) + click);
    });
    return finish(s, 0.5);
}

// A push: a soft low thump with a short scrape of noise.
Signal push(double from, double to, double noiseHz) {
    Signal s(kRate, 0.25);
    Oscillator osc;
    Noise noise(23);
    auto lp = Biquad::lowPass(noiseHz, 0.8, kRate);
    s.add(0, 0.25, [&](double t) {
        const double f = to + (from - to) * std::exp(-t / 0.05);
        const double body = osc.next(f, kRate) * attackDecay(t, 0.003, 0.07);
        const double scrape = lp.process(noise.next()) * attackDecay(t, 0.01, 0.05) * 0.6;
        return body + scrape;
    });
    return finish(s, 0.55);
}

// Each voice starts at its own phase, so a chord of them struck in one
// update does not pile up on the first peak.
Signal bond(int i) {
    const double hz = midiToHz(kBondNotes[i]);
    Signal s(kRate, 0.6);
    s.add(0, 0.6, [&](double t) { return marimba(hz, t, 0.22, 0.8 * i) * std::min(1.0, t / 0.003); });
    return finish(s, 0.45);
}

// The solved-level voices: the same pitches as the bonds, rung as bells with
// an octave shimmer above, brighter. They come in quick pairs, so each dies
// away soon and rings quietly.
Signal bondWin(int i) {
    const double hz = midiToHz(kBondNotes[i]);
    Signal s(kRate, 0.9);
    s.add(0, 0.9, [&](double t) {
        const double shimmer = 0.3 * std::sin(kTwoPi * 2 * hz * t) * std::exp(-t / 0.2) * (1 + 0.3 * std::sin(kTwoPi * 6 * t));
        return (bell(hz, t, 0.3) + shimmer) * std::min(1.0, t / 0.004);
    });
    return finish(s, 0.36);
}

// Splitting a bond: two quick falling zaps like a snip, then a soft drop.
Signal split() {
    Signal s(kRate, 0.32);
    for (double at : {0.0, 0.055}) {
        Oscillator osc;
        Noise noise(at > 0 ? 5 : 3);
        auto hp = Biquad::highPass(4000, 0.7, kRate);
        s.add(at, 0.06, [&](double t) {
            const double f = 1200 + 1400 * std::exp(-t / 0.015);
            return osc.next(f, kRate) * attackDecay(t, 0.001, 0.02) * 0.8 + hp.process(noise.next()) * std::exp(-t / 0.006);
        });
    }
    Oscillator drop;
    s.add(0.1, 0.22, [&](double t) {
        const double f = midiToHz(74) + (midiToHz(86) - midiToHz(74)) * std::exp(-t / 0.05);
        return drop.next(f, kRate) * attackDecay(t, 0.004, 0.06) * 0.5;
    });
    return finish(s, 0.6);
}

// A bonder doubling a bond: a rising two-note chime.
Signal bonder() {
    Signal s(kRate, 0.8);
    s.add(0, 0.8, [](double t) { return bell(midiToHz(81), t, 0.2) * std::min(1.0, t / 0.003); });
    s.add(0.09, 0.7, [](double t) { return bell(midiToHz(86), t, 0.25) * std::min(1.0, t / 0.003); });
    return finish(s, 0.6);
}

// A rotator swinging an atom: a warbling swirl that rises and settles.
Signal turner() {
    const double length = 0.38;
    Signal s(kRate, length);
    Oscillator osc, wobble;
    Noise noise(41);
    auto bp = Biquad::bandPass(1500, 2.0, kRate);
    s.add(0, length, [&](double t) {
        const double arc = std::sin(M_PI * t / length);
        const double f = 450 + 450 * arc;
        const double tone = osc.next(f * (1 + 0.05 * wobble.next(16, kRate)), kRate);
        return (tone * 0.7 + bp.process(noise.next()) * 0.6) * std::pow(arc, 1.5);
    });
    return finish(s, 0.55);
}

// The blocked move: two low, rough buzzes, a semitone rub in each. Players
// bump into walls all the time, and a square wave sounds loud for its peak,
// so it is kept lower than the others.
Signal nope() {
    Signal s(kRate, 0.3);
    const double pulses[2][2] = {{0.0, 0.11}, {0.14, 0.12}};
    for (int p = 0; p < 2; ++p) {
        const double base = p == 0 ? 146.83 : 138.59;
        s.add(pulses[p][0], pulses[p][1], [&](double t) {
            double v = 0;
            // Odd harmonics of two voices a semitone apart: a square-ish buzz.
            for (double f : {base, base * 1.0595})
                for (int n = 1; n <= 15; n += 2) v += std::sin(kTwoPi * f * n * t) / n;
            const double env = std::min(1.0, t / 0.005) * std::min(1.0, (pulses[p][1] - t) / 0.015);
            return v * env;
        });
    }
    return finish(s, 0.4);
}

// Entering and leaving a level: a pentatonic arpeggio up or down.
Signal arpeggio(bool up) {
    const int notes[4] = {74, 78, 81, 86};
    Signal s(kRate, 0.95);
    for (int i = 0; i < 4; ++i) {
        const double hz = midiToHz(notes[up ? i : 3 - i] - (up ? 0 : 12));
        s.add(0.07 * i, 0.95 - 0.07 * i, [hz](double t) { return marimba(hz, t, 0.25) * std::min(1.0, t / 0.003); });
    }
    return finish(s, up ? 0.6 : 0.5);
}

// Undo: a short falling bloop.
Signal undo() {
    Signal s(kRate, 0.16);
    Oscillator osc;
    s.add(0, 0.16, [&](double t) {
        const double f = 350 + 400 * std::exp(-t / 0.04);
        const double v = osc.next(f, kRate);
        return (v + 0.25 * v * v) * attackDecay(t, 0.004, 0.05);
    });
    return finish(s, 0.55);
}

// The reset: a run of tiny falling chirps, like a tape spooling back, that
// climbs in pitch. The game fades it out when the reset ends.
Signal rewind() {
    const double length = 4.0, step = 0.055;
    Signal s(kRate, length);
    for (double at = 0; at + 0.05 < length; at += step) {
        const double centre = 600 * std::pow(1400.0 / 600, at / length);
        Oscillator osc;
        s.add(at, 0.045, [&](double t) {
            const double f = centre * (1 + 0.5 * (1 - t / 0.045));
            return osc.next(f, kRate) * std::sin(M_PI * t / 0.045);
        });
    }
    Noise noise(7);
    auto lp = Biquad::lowPass(2500, 0.7, kRate);
    s.add(0, length, [&](double t) { return lp.process(noise.next()) * 0.12 * (0.6 + 0.4 * std::sin(kTwoPi * t / step)); });
    // Rise in over 50 ms and fall away over the last 0.6 s.
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double t = double(i) / kRate;
        s.samples[i] *= std::min(1.0, t / 0.05) * std::min(1.0, (length - t) / 0.6);
    }
    return finish(s, 0.5);
}

} // namespace

std::vector<SoundEffect> soundEffects() {
    std::vector<SoundEffect> all = {
        {"audio/sounds/x.wav", [] { return tick(midiToHz(81)); }},
        {"audio/sounds/y.wav", [] { return tick(midiToHz(78)); }},
        {"audio/sounds/pushX.wav", [] { return push(180, 120, 1200); }},
        {"audio/sounds/pushY.wav", [] { return push(160, 105, 900); }},
        {"audio/sounds/split.wav", split},
        {"audio/sounds/bonder.wav", bonder},
        {"audio/sounds/turner.wav", turner},
        {"audio/sounds/nope.wav", nope},
        {"audio/sounds/startlevel.wav", [] { return arpeggio(true); }},
        {"audio/sounds/leavelevel.wav", [] { return arpeggio(false); }},
        {"audio/sounds/undo.wav", undo},
        {"audio/sounds/rewind.wav", rewind},
    };
    for (int i = 0; i < 8; ++i) {
        all.push_back({"audio/sounds/bond" + std::to_string(i) + ".wav", [i] { return bond(i); }});
        all.push_back({"audio/sounds/bondwin" + std::to_string(i) + ".wav", [i] { return bondWin(i); }});
    }
    return all;
}

} // namespace quorvane::gen
