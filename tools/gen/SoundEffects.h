#pragma once

#include "Synth.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvane::gen {

struct SoundEffect {
    std::string path;
    std::function<Signal()> make;
};

// Every sound effect of the game, synthesised from scratch.
std::vector<SoundEffect> soundEffects();

} // namespace quorvane::gen
