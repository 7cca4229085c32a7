#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace net::reruveruz::graphics {

class Spritemap;

// A named list of frame numbers played by a sprite map at a frame rate
// (steps per update when time counts in updates), once or in a loop.
class Anim : public Object {
public:
    Anim(std::string name, std::vector<int32_t> frames, double frameRate = 0, bool loop = true);

    // Plays this animation on the sprite map it was added to; an animation
    // never added to one has nothing to play on and does nothing.
    void play(bool reset = false);

    const std::string& get_name() const { return _name; }
    const std::vector<int32_t>& get_frames() const { return _frames; }
    double get_frameRate() const { return _frameRate; }
    int32_t get_frameCount() const { return _frameCount; }
    bool get_loop() const { return _loop; }

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    Spritemap* _parent = nullptr;
    std::string _name;
    // The entries as they were when the animation was made: a copy, so a
    // caller changing its list later cannot make the sprite map read past it.
    std::vector<int32_t> _frames;
    double _frameRate;
    int32_t _frameCount;
    bool _loop;
};

} // namespace net::reruveruz::graphics
