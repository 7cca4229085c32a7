#pragma once

#include "Synth.h"

#include <string>

namespace quorvane::gen {

// Writes a mono 16-bit PCM WAV file; samples outside [-1, 1] are clipped.
// Throws std::runtime_error when the file cannot be written.
void writeWav(const std::string& file, const Signal& signal);

} // namespace quorvane::gen
