// FP's state: sizes, timing, the current and requested world, the camera,
// the sound mix, the debug console, the image cache and the scratch objects.
// The pure utility functions are in FPUtilities.cpp.
#include "engine/FP.h"

#include "engine/Entity.h"
#include "engine/Screen.h"
#include "engine/Tweener.h"
#include "engine/World.h"
#include "engine/debug/Console.h"
#include "platform/BitmapData.h"
#include "platform/SoundMixer.h"
#include "platform/Sprite.h"
#include "platform/Time.h"

namespace net::reruveruz {

// Holds the engine's static variables with their starting values, and the setters that keep
// related ones in step. Sizes change together in resize, volume and pan share one sound transform
// that goes to the mixer when either changes, and a new world is only noted in _goto. log and
// watch do nothing until the first get_console call has built the console. getBitmap fills an
// image cache that clearBitmapCache empties.
const std::string FP::VERSION = "1.6";
int32_t FP::width = 0;
int32_t FP::height = 0;
double FP::halfWidth = 0;
double FP::halfHeight = 0;
bool FP::fixed = false;
bool FP::timeInFrames = false;
double FP::frameRate = 0;
double FP::assignedFrameRate = 0;
double FP::elapsed = 0;
double FP::rate = 1;
std::shared_ptr<Screen> FP::screen;
std::shared_ptr<platform::BitmapData> FP::buffer;
platform::Rectangle FP::bounds;
std::shared_ptr<platform::Point> FP::camera = std::make_shared<platform::Point>();
std::shared_ptr<Tweener> FP::tweener = std::make_shared<Tweener>();
bool FP::focused = true;

std::shared_ptr<World> FP::_world;
std::shared_ptr<World> FP::_goto;
std::shared_ptr<debug::Console> FP::_console;
int32_t FP::_time = 0;
int32_t FP::_updateTime = 0;
int32_t FP::_renderTime = 0;
int32_t FP::_gameTime = 0;
int32_t FP::_flashTime = 0;
std::map<const ImageClass*, std::shared_ptr<platform::BitmapData>> FP::_bitmap;
int32_t FP::_seed = 0;
int32_t FP::_getSeed = 0;
double FP::_volume = 1;
double FP::_pan = 0;
platform::SoundTransform FP::_soundTransform(1, 0);
// Both factors are negative because screen y grows downwards while angles grow anticlockwise: a
// target straight up has atan2(-1, 0) = -π/2, and times DEG that is 90.
const double FP::DEG = -180 / 3.141592653589793;
const double FP::RAD = 3.141592653589793 / -180;
platform::Stage* FP::stage = nullptr;
Engine* FP::engine = nullptr;
platform::Point FP::point;
platform::Point FP::point2;
const platform::Point FP::zero;
platform::Rectangle FP::rect;
platform::Matrix FP::matrix;
std::shared_ptr<platform::Sprite> FP::sprite = std::make_shared<platform::Sprite>();
std::shared_ptr<Entity> FP::entity;

std::shared_ptr<World> FP::set_world(const std::shared_ptr<World>& value) {
    // Writing the current world leaves an earlier request in place; null
    // is not the current world, so it cancels one.
    if (value != _world) _goto = value;
    return value;
}

double FP::set_volume(double value) {
    // There is a floor here but no upper limit: -0.5 is stored and returned as 0.
    if (value < 0) value = 0;
    if (value == _volume) return value;
    // The whole transform is sent, so it carries the current pan along with the new volume.
    _volume = _soundTransform.volume = value;
    platform::SoundMixer::setSoundTransform(_soundTransform);
    return value;
}

double FP::set_pan(double value) {
    if (value < -1) value = -1;
    if (value > 1) value = 1;
    if (value == _pan) return value;
    _pan = _soundTransform.pan = value;
    platform::SoundMixer::setSoundTransform(_soundTransform);
    return value;
}

const std::shared_ptr<debug::Console>& FP::get_console() {
    if (!_console) _console = std::make_shared<debug::Console>();
    return _console;
}

void FP::resize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    // Halves are kept as doubles, so a width of 641 gives 320.5. The screen is told last, once the
    // new sizes are all in place.
    halfWidth = newWidth * 0.5;
    halfHeight = newHeight * 0.5;
    bounds.width = newWidth;
    bounds.height = newHeight;
    if (screen) screen->resize();
}

// Moves the shared point in place rather than replacing it, so the world that owns it sees the
// change.
void FP::setCamera(double x, double y) { camera->setTo(x, y); }

void FP::resetCamera() { camera->setTo(0, 0); }

void FP::log(const std::vector<Dynamic>& values) {
    if (!_console) return;
    if (values.size() < 2) {
        _console->log(values);
        return;
    }
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) line += ' ';
        line += values[i].toString();
    }
    _console->log({Dynamic(line)});
}

void FP::watch(const std::vector<std::string>& names) {
    if (_console) _console->watch(names);
}

std::shared_ptr<platform::BitmapData> FP::getBitmap(const ImageClass& source) {
    auto it = _bitmap.find(&source);
    // A stored null doesn't count as a hit, so an image that gave no bitmap is tried again on the
    // next call. Callers share the one cached bitmap, and drawing into it changes it for all of
    // them.
    if (it != _bitmap.end() && it->second) return it->second;
    std::shared_ptr<platform::BitmapData> data = source.instantiate ? source.instantiate() : nullptr;
    _bitmap[&source] = data;
    return data;
}

void FP::clearBitmapCache() { _bitmap = {}; }

int32_t FP::timeFlag() {
    int32_t t = clockMs();
    // Subtracting unsigned lets the clock wrap: from 2147483647 to -2147483648 is 1 ms, not an
    // overflow.
    auto e = static_cast<int32_t>(static_cast<uint32_t>(t) - static_cast<uint32_t>(_time));
    _time = t;
    return e;
}

int32_t FP::clockMs() {
    // The low 32 bits of the platform's 64-bit count; differences of two
    // readings are taken modulo 2^32 wherever the engine subtracts them.
    return static_cast<int32_t>(static_cast<uint32_t>(platform::Time::getTimer()));
}

} // namespace net::reruveruz
