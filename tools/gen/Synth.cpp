/*
 * Builds sound by arithmetic on doubles, summing voices into a Signal and then shaping the whole
 * buffer. Noise, Oscillator and Biquad carry state from one sample to the next, so an instance
 * belongs to one voice and is called in time order, while the envelopes, marimba and bell depend
 * on their arguments alone. Normalising measures the samples as they stand, so a later step that
 * alters them can move the level again.
 */
#include "Synth.h"

#include <algorithm>

namespace quorvane::gen {

Signal::Signal(int sampleRate, double secs) : rate(sampleRate), samples(size_t(std::llround(secs * sampleRate)), 0.0) {}

size_t Signal::indexAt(double secs) const { return size_t(std::llround(secs * rate)); }

double Signal::peak() const {
    double p = 0;
    for (double v : samples) p = std::max(p, std::abs(v));
    return p;
}

double Signal::rms() const {
    double sum = 0;
    for (double v : samples) sum += v * v;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

void Signal::scale(double factor) {
    for (double& v : samples) v *= factor;
}

// The smaller gain wins. With RMS 0.1, peak 0.8, target 0.2 and limit 0.9 the gains are 2 and
// 1.125, so 1.125 is used and the RMS ends at 0.1125. Silence is left alone, as it would divide by
// zero.
void Signal::normalise(double rmsTarget, double peakLimit) {
    const double r = rms(), p = peak();
    if (r <= 0 || p <= 0) return;
    scale(std::min(rmsTarget / r, peakLimit / p));
}

void Signal::softenEnds(double secs) {
    // Capping at half the length keeps the two fades from overlapping; the outermost samples
    // become exactly 0.
    const size_t n = std::min(samples.size() / 2, size_t(secs * rate));
    for (size_t i = 0; i < n; ++i) {
        const double g = double(i) / n;
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }

// A xorshift step never leaves a zero state, which is why the constructor replaces a zero seed.
// The largest state, 4294967295, maps to exactly 1.
double Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483647.5 - 1.0;
}

double Oscillator::next(double hz, int rate) {
    const double v = std::sin(phase_);
    // Accumulating phase, rather than computing hz * t, keeps the wave continuous when hz changes.
    // One subtraction is enough to wrap while hz stays below rate.
    phase_ += kTwoPi * hz / rate;
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
    return v;
}

namespace {

struct Coefficients {
    double w, cs, alpha;
};

Coefficients coefficients(double hz, double q, int rate) {
    // The cap keeps the corner below half the sample rate; at 44100 Hz it is 19845 Hz.
    const double w = kTwoPi * std::min(hz, rate * 0.45) / rate;
    return {w, std::cos(w), std::sin(w) / (2 * q)};
}

} // namespace

Biquad Biquad::lowPass(double hz, double q, int rate) {
    const auto c = coefficients(hz, q, rate);
    // Dividing every coefficient by a0 here lets process() leave it out.
    const double a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = (1 - c.cs) / 2 / a0;
    f.b1_ = (1 - c.cs) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * c.cs / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

Biquad Biquad::highPass(double hz, double q, int rate) {
    const auto c = coefficients(hz, q, rate);
    const double a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = (1 + c.cs) / 2 / a0;
    f.b1_ = -(1 + c.cs) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * c.cs / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

Biquad Biquad::bandPass(double hz, double q, int rate) {
    const auto c = coefficients(hz, q, rate);
    const double a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = c.alpha / a0;
    f.b1_ = 0;
    f.b2_ = -c.alpha / a0;
    f.a1_ = -2 * c.cs / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

double Biquad::process(double x) {
    // The older value of each pair must be moved before the newer one is overwritten.
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

double attackDecay(double t, double attack, double decay) {
    // With attack 0 the first branch is not taken for t >= 0, so nothing divides by zero.
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

double sustained(double t, double attack, double hold, double release) {
    if (t < attack) return t / attack;
    // hold is a time from the note's start, not a length: attack 0.1 and hold 0.5 give 0.4 seconds
    // at full level.
    if (t < hold) return 1;
    return std::exp(-(t - hold) / release);
}

double marimba(double hz, double t, double length, double phase) {
    return std::sin(kTwoPi * hz * t + phase) * std::exp(-t / length) +
           0.35 * std::sin(kTwoPi * 2 * hz * t + 2 * phase) * std::exp(-t / (length * 0.4)) +
           0.12 * std::sin(kTwoPi * 3.98 * hz * t + 3 * phase) * std::exp(-t / 0.04);
}

double bell(double hz, double t, double length) {
    double v = 0;
    for (double detune : {0.9983, 1.0017}) {
        const double f = hz * detune;
        // The modulation fades faster than the note, so the strike is bright and the tail close to
        // a pure sine.
        const double index = 1.6 * std::exp(-t / (length * 0.3));
        v += std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 2 * f * t));
    }
    return (v * 0.5 + 0.25 * std::sin(kTwoPi * 2.76 * hz * t) * std::exp(-t / (length * 0.35))) * std::exp(-t / length);
}

void addReverb(Signal& s, double mix, double roomSeconds) {
    // Four parallel combs into two all-passes; delays are mutually prime-ish
    // so the echoes do not pile up into a pitch.
    const double combMs[] = {29.7, 37.1, 41.1, 43.7};
    const double allpassMs[] = {5.0, 1.7};
    std::vector<double> wet(s.samples.size(), 0.0);
    for (double ms : combMs) {
        const size_t d = size_t(ms * s.rate / 1000);
        // Feedback chosen so each comb decays 60 dB in roomSeconds.
        const double g = std::pow(10.0, -3.0 * (ms / 1000) / roomSeconds);
        // A ring buffer: slot k is read before it is rewritten, so out is d samples old. d must be
        // at least 1 for the wrap.
        std::vector<double> buf(d, 0.0);
        double damp = 0;
        for (size_t i = 0, k = 0; i < s.samples.size(); ++i, k = (k + 1) % d) {
            const double out = buf[k];
            damp = out * 0.7 + damp * 0.3;  // darker tails
            buf[k] = s.samples[i] + damp * g;
            wet[i] += out * 0.25;
        }
    }
    for (double ms : allpassMs) {
        const size_t d = size_t(ms * s.rate / 1000);
        std::vector<double> buf(d, 0.0);
        for (size_t i = 0, k = 0; i < wet.size(); ++i, k = (k + 1) % d) {
            const double delayed = buf[k];
            const double in = wet[i];
            // Feeding back +0.5 and passing -0.5 forward makes this an all-pass, which smears
            // echoes in time without favouring a frequency.
            buf[k] = in + delayed * 0.5;
            wet[i] = delayed - in * 0.5;
        }
    }
    // wet is as long as the signal, so the tail stops at its end unless the caller left silence
    // there.
    for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = s.samples[i] * (1 - mix) + wet[i] * mix;
}

} // namespace quorvane::gen
