#pragma once

#include "Synth.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvane::gen {

// How the stems loop. The game starts a fresh copy of a stem when the
// playing one is within kOverlapSeconds of its end and lets the old one play
// out, so each file is one loop plus that overlap, and the overlap repeats
// the loop's opening (fading out) while the fresh copy fades in over it.
// A bar is exactly the overlap, so a stem that was silent and simply ran to
// its end before restarting stays on the bar grid of the others.
namespace loop {
constexpr int kRate = 44100;
constexpr double kOverlapSeconds = 3.025;
constexpr double kBarSeconds = kOverlapSeconds;
constexpr double kBeatSeconds = kBarSeconds / 4;  // 79.3 beats a minute
constexpr int kBars = 12;
constexpr double kLoopSeconds = kBars * kBarSeconds;  // 36.3 s
} // namespace loop

struct MusicStem {
    std::string path;
    std::function<Signal()> make;
};

// The seven stems: the main and credits themes and one per element.
std::vector<MusicStem> musicStems();

} // namespace quorvane::gen
