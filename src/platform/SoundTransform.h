#pragma once

namespace platform {

// Volume (a linear factor, 1 = unchanged, never below 0 when applied) and pan
// (-1 left, 0 centre, 1 right) of a channel or of the whole mixer.
struct SoundTransform {
    double volume = 1.0;
    double pan = 0.0;

    SoundTransform() = default;
    SoundTransform(double vol, double panning) : volume(vol), pan(panning) {}
};

} // namespace platform
