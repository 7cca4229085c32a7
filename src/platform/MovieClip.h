#pragma once

#include "platform/Sprite.h"

namespace platform {

// A sprite; kept as its own class because the engine's root object derives from it.
class MovieClip : public Sprite {
public:
    MovieClip() = default;
};

} // namespace platform
