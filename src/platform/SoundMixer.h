#pragma once

#include "platform/SoundTransform.h"

namespace platform {

// The mix of every channel at once.
class SoundMixer {
public:
    // The global volume (pan is kept but not applied: the mixer has no pan
    // of its own over already panned channels).
    static SoundTransform soundTransform();
    static void setSoundTransform(const SoundTransform& transform);
    // Stops every playing channel without "soundComplete".
    static void stopAll();
};

} // namespace platform
