/*
 * Plays a sound through one tracked channel at a time, with volume and pan worked out from the
 * sound's own values and those of its type group. play() and resume() open a channel, enter the
 * sound in its group's playing list and listen for the end; stop(), onComplete() and the
 * destructor take these back. The static maps are shared by all instances: cached sounds, playing
 * lists and group settings. A change to a group walks its playing list and goes back through each
 * sound's own setters.
 */
#include "engine/Sfx.h"

#include <algorithm>

#include "engine/FP.h"
#include "platform/Error.h"
#include "platform/Event.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"

namespace net::reruveruz {

// Keyed by address, so two SoundClass objects with equal names get separate sounds, and a key must
// keep its address while in use.
std::map<const SoundClass*, std::shared_ptr<platform::Sound>> Sfx::_sounds;
// Raw pointers that own nothing, which is why the destructor has to take the sound out.
std::map<Sfx::TypeName, std::vector<Sfx*>> Sfx::_typePlaying;
std::map<Sfx::TypeName, platform::SoundTransform> Sfx::_typeTransforms;

namespace {
const char* const BAD_SOURCE = "Sfx source needs to be of type Class or Sound";
}

Sfx::Sfx(const SoundClass& source, Callback onEnd, TypeName type) : complete(std::move(onEnd)), _type(std::move(type)) {
    auto it = _sounds.find(&source);
    if (it != _sounds.end() && it->second) {
        _sound = it->second;
    } else {
        _sound = source.instantiate ? source.instantiate() : nullptr;
        // Thrown before the cache is written, so a failed creation leaves no sound behind and the
        // next attempt calls instantiate again.
        if (!_sound) throw platform::Error(BAD_SOURCE);
        _sounds[&source] = _sound;
    }
}

Sfx::Sfx(std::shared_ptr<platform::Sound> source, Callback onEnd, TypeName type)
    : complete(std::move(onEnd)), _type(std::move(type)), _sound(std::move(source)) {
    if (!_sound) throw platform::Error(BAD_SOURCE);
}

Sfx::~Sfx() {
    if (_channel) {
        // The listener captures a raw this, so it must come off before the channel can outlive the
        // object.
        forgetChannel();
        _channel->stop();
        _channel = nullptr;
    }
    // resume() on a playing sound can register it more than once.
    auto it = _typePlaying.find(_type);
    // Erases every copy, where removePlaying() takes out just the first.
    if (it != _typePlaying.end()) std::erase(it->second, this);
}

void Sfx::listen() {
    listener_ = _channel->addEventListener(platform::SoundChannel::SOUND_COMPLETE,
                                           [this](platform::Event&) { onComplete(); });
}

void Sfx::forgetChannel() {
    // Needs _channel to be still the one listened to, so callers run this before replacing or
    // clearing it.
    if (_channel && listener_) _channel->removeEventListener(platform::SoundChannel::SOUND_COMPLETE, listener_);
    listener_ = 0;
}

void Sfx::play(double vol, double pan) {
    if (_channel) stop();
    _pan = FP::clamp(pan, -1, 1);
    _vol = vol < 0 ? 0 : vol;
    auto group = _typeTransforms.find(_type);
    double groupPan = group != _typeTransforms.end() ? group->second.pan : 0;
    double groupVol = group != _typeTransforms.end() ? group->second.volume : 1;
    // Pans add and volumes multiply. With a group at pan 0.6 and volume 0.5, a sound played at pan
    // 0.7 and volume 0.8 gets pan 1 (1.3 clamped) and volume 0.4.
    _filteredPan = FP::clamp(groupPan + _pan, -1, 1);
    _filteredVol = groupVol * _vol;
    if (_filteredVol < 0) _filteredVol = 0;
    _transform.pan = _filteredPan;
    _transform.volume = _filteredVol;
    _channel = _sound->play(startTime, 0, &_transform);
    // Without a channel the sound must stay out of the playing list, and listen() would
    // dereference null.
    if (_channel) {
        addPlaying();
        listen();
    }
    _looping = false;
    _position = 0;
    hasStarted = true;
}

void Sfx::loop(double vol, double pan) {
    play(vol, pan);
    // Set after play(), which clears the flag.
    _looping = true;
}

bool Sfx::stop() {
    if (!_channel) return false;
    removePlaying();
    // Read while the channel is still held; kept in milliseconds, as get_position() divides by
    // 1000.
    _position = _channel->position();
    forgetChannel();
    _channel->stop();
    _channel = nullptr;
    return true;
}

void Sfx::resume() {
    _transform.volume = 0;
    // A channel still playing is forgotten: it plays on to its end unheard
    // by this sound, which no longer listens to it.
    forgetChannel();
    // Uses the saved position instead of startTime: a sound stopped at 1500 ms goes on from 1500,
    // one never stopped begins at 0.
    _channel = _sound->play(_position, 0, &_transform);
    if (_channel) {
        addPlaying();
        listen();
    }
    _position = 0;
}

void Sfx::onComplete() {
    if (_looping) {
        // The ended channel is still set, so play() first stops it, which clears its list entry
        // and listener before the new round.
        play(_vol, _pan);
        _looping = true;
    } else {
        stop();
    }
    // stop() has just saved the end position; zero makes a later resume() begin at the start.
    _position = 0;
    if (complete) {
        // A copy, since the callback may replace `complete` or destroy this sound; no member is
        // touched after the call.
        Callback callback = complete;
        callback();
    }
}

void Sfx::addPlaying() { _typePlaying[_type].push_back(this); }

void Sfx::removePlaying() {
    auto it = _typePlaying.find(_type);
    if (it == _typePlaying.end()) return;
    auto& list = it->second;
    auto at = std::find(list.begin(), list.end(), this);
    if (at != list.end()) list.erase(at);
}

double Sfx::set_volume(double value) {
    if (!_channel) return value;
    double v = value < 0 ? 0 : value;
    // The own volume is stored without the group's share, so repeated group changes do not
    // compound: 0.8 under a group at 0.5 sounds at 0.4, and at 0.8 again once the group returns to
    // 1.
    _vol = v;
    double f = getVolume(_type) * v;
    if (f < 0) f = 0;
    if (f == _filteredVol) return v;
    _transform.volume = _filteredVol = f;
    _channel->setSoundTransform(_transform);
    return v;
}

double Sfx::set_pan(double value) {
    if (!_channel) return value;
    double p = FP::clamp(value, -1, 1);
    double f = FP::clamp(getPan(_type) + p, -1, 1);
    if (f == _filteredPan) return p;
    _pan = p;
    _transform.pan = _filteredPan = f;
    _channel->setSoundTransform(_transform);
    return p;
}

Sfx::TypeName Sfx::set_type(TypeName value) {
    if (value == _type) return value;
    if (_channel) {
        // Both list calls look the group up through _type, so the sound leaves the old list before
        // the change and joins the new one after it.
        removePlaying();
        _type = value;
        addPlaying();
        set_pan(_pan);
        set_volume(_vol);
    } else {
        _type = value;
    }
    return value;
}

double Sfx::get_position() const { return (_channel ? _channel->position() : _position) / 1000; }

// Cuts the length to whole milliseconds before dividing: 2500.7 gives 2.5.
double Sfx::get_length() const { return static_cast<double>(static_cast<int64_t>(_sound->length())) / 1000; }

double Sfx::getVolume(const TypeName& type) {
    auto it = _typeTransforms.find(type);
    return it != _typeTransforms.end() ? it->second.volume : 1;
}

double Sfx::getPan(const TypeName& type) {
    auto it = _typeTransforms.find(type);
    return it != _typeTransforms.end() ? it->second.pan : 0;
}

void Sfx::setVolume(const TypeName& type, double volume) {
    // Stored even when nothing in the group plays, so that a later play() picks it up.
    _typeTransforms[type].volume = volume < 0 ? 0 : volume;
    auto it = _typePlaying.find(type);
    if (it == _typePlaying.end()) return;
    // Walks a copy: the list is the group's record, not ours to hold open.
    std::vector<Sfx*> playing = it->second;
    for (Sfx* s : playing) s->set_volume(s->_vol);
}

void Sfx::setPan(const TypeName& type, double pan) {
    _typeTransforms[type].pan = FP::clamp(pan, -1, 1);
    auto it = _typePlaying.find(type);
    if (it == _typePlaying.end()) return;
    // A copy for the same reason as in setVolume().
    std::vector<Sfx*> playing = it->second;
    for (Sfx* s : playing) s->set_pan(s->_pan);
}

const PropertyTable& Sfx::properties() const { return classProperties(); }

const PropertyTable& Sfx::classProperties() {
    static const PropertyTable table = PropertyTable(&Object::classProperties())
                                           .field("complete", &Sfx::complete)
                                           .field("hasStarted", &Sfx::hasStarted)
                                           .field("startTime", &Sfx::startTime)
                                           .property<Sfx>("volume", &Sfx::get_volume, &Sfx::set_volume)
                                           .property<Sfx>("pan", &Sfx::get_pan, &Sfx::set_pan)
                                           .property<Sfx>("type", &Sfx::get_type, &Sfx::set_type)
                                           .readOnly<Sfx>("playing", &Sfx::get_playing)
                                           .readOnly<Sfx>("position", &Sfx::get_position)
                                           .readOnly<Sfx>("length", &Sfx::get_length);
    return table;
}

} // namespace net::reruveruz
