#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace quorvane::gen {

constexpr double kTwoPi = 6.283185307179586;

// A mono signal in doubles; written out as 16-bit PCM at the end.
struct Signal {
    int rate;
    std::vector<double> samples;

    Signal(int sampleRate, double seconds);
    size_t indexAt(double seconds) const;
    double seconds() const { return double(samples.size()) / rate; }

    // Adds voice(t) for t = 0, 1/rate, ... while t < duration, starting at
    // `start` seconds; the voice is called in time order, so it may keep state.
    template <class Voice>
    void add(double start, double duration, Voice&& voice) {
        addAt(indexAt(start), size_t(std::llround(duration * rate)), voice);
    }
    template <class Voice>
    void addAt(size_t first, size_t count, Voice&& voice) {
        for (size_t i = 0; i < count && first + i < samples.size(); ++i) samples[first + i] += voice(double(i) / rate);
    }

    double peak() const;
    double rms() const;
    void scale(double factor);
    // Scales to the RMS target, or less if that would push the peak above
    // `peakLimit`.
    void normalise(double rmsTarget, double peakLimit);
    // Short fades at both ends so nothing starts or stops with a click.
    void softenEnds(double seconds);
};

double midiToHz(double midi);

// Deterministic white noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1) {}
    double next();

private:
    uint32_t state_;
};

// A sine oscillator whose frequency may change every sample.
class Oscillator {
public:
    double next(double hz, int rate);

private:
    double phase_ = 0;
};

// Band-limited filters (RBJ biquads) and a one-pole low-pass.
class Biquad {
public:
    static Biquad lowPass(double hz, double q, int rate);
    static Biquad highPass(double hz, double q, int rate);
    static Biquad bandPass(double hz, double q, int rate);
    double process(double x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Envelope pieces, t in seconds from the note's start.
double attackDecay(double t, double attack, double decay);          // rise, then exponential fall
double sustained(double t, double attack, double hold, double release);  // rise, hold, exponential release

// Struck and rung tones shared by the effects and the music; t in seconds
// from the strike, `length` the decay time of the fundamental.
// `phase` (radians) offsets the bar's partials; voices struck together with
// different phases do not all peak on the same sample.
double marimba(double hz, double t, double length, double phase = 0);  // fundamental, octave, the bar's high partial
double bell(double hz, double t, double length);     // two detuned FM voices and an inharmonic partial

// A small Schroeder reverb mixed into the signal (wet share `mix`).
void addReverb(Signal& s, double mix, double roomSeconds);

} // namespace quorvane::gen
