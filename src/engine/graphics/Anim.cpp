/*
 * Passes playback requests by name to the owning sprite map and publishes the animation's stored
 * values as read-only properties.
 */
#include "engine/graphics/Anim.h"

#include "engine/graphics/Spritemap.h"

namespace net::reruveruz::graphics {

// The count is read from _frames because the parameter has been moved from by then. This relies on
// the class declaring _frames before _frameCount, since members initialise in declaration order.
Anim::Anim(std::string name, std::vector<int32_t> frames, double frameRate, bool loop)
    : _name(std::move(name)), _frames(std::move(frames)), _frameRate(frameRate),
      _frameCount(static_cast<int32_t>(_frames.size())), _loop(loop) {}

void Anim::play(bool reset) {
    if (_parent) _parent->play(_name, reset);
}

const PropertyTable& Anim::properties() const { return classProperties(); }

const PropertyTable& Anim::classProperties() {
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .readOnly<Anim>("name", &Anim::get_name)
                                           .readOnly<Anim>("frameRate", &Anim::get_frameRate)
                                           .readOnly<Anim>("frameCount", &Anim::get_frameCount)
                                           .readOnly<Anim>("loop", &Anim::get_loop);
    return table;
}

} // namespace net::reruveruz::graphics
