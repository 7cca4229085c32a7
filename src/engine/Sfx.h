#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "platform/SoundTransform.h"

namespace platform {
class Sound;
class SoundChannel;
} // namespace platform

namespace net::reruveruz {

// An embedded sound class: its identity (the cache key is the object's
// address) and how one of its instances is made.
struct SoundClass {
    std::string name;
    std::function<std::shared_ptr<platform::Sound>()> instantiate;
};

// One sound and at most one playing channel of it: play, loop, stop and
// resume with the sound's own volume and pan, combined with those of its
// named type group (null is a group too). The global mix (FP.volume,
// FP.pan) acts on the platform's mixer, not here.
class Sfx : public Object {
public:
    using Callback = std::function<void()>;
    using TypeName = std::optional<std::string>;

    // Throws "Sfx source needs to be of type Class or Sound" when the
    // source gives no sound.
    explicit Sfx(const SoundClass& source, Callback complete = nullptr, TypeName type = std::nullopt);
    explicit Sfx(std::shared_ptr<platform::Sound> source, Callback complete = nullptr, TypeName type = std::nullopt);
    // Stops the channel: nothing is left calling back into a dead sound.
    ~Sfx() override;
    Sfx(const Sfx&) = delete;
    Sfx& operator=(const Sfx&) = delete;

    // Starts from startTime, stopping first when playing.
    void play(double vol = 1, double pan = 0);
    void loop(double vol = 1, double pan = 0);
    // False when not playing; else saves the position and ends the channel.
    bool stop();
    // Restarts from the saved position at volume 0: the caller sets the
    // volume afterwards. Meant for stopped sounds.
    void resume();
    // The channel reached its end.
    void onComplete();
    void addPlaying();
    void removePlaying();

    double get_volume() const { return _vol; }
    // Set while stopped, the value is lost.
    double set_volume(double value);
    double get_pan() const { return _pan; }
    // Set while stopped, the value is lost.
    double set_pan(double value);
    const TypeName& get_type() const { return _type; }
    TypeName set_type(TypeName value);
    bool get_playing() const { return _channel != nullptr; }
    // Seconds.
    double get_position() const;
    double get_length() const;

    static double getVolume(const TypeName& type);
    static double getPan(const TypeName& type);
    static void setVolume(const TypeName& type, double volume);
    static void setPan(const TypeName& type, double pan);

    const PropertyTable& properties() const override;
    static const PropertyTable& classProperties();

    Callback complete;
    bool hasStarted = false;
    int32_t startTime = 0;

    TypeName _type;
    double _vol = 1;
    double _pan = 0;
    double _filteredVol = 0;
    double _filteredPan = 0;
    std::shared_ptr<platform::Sound> _sound;
    std::shared_ptr<platform::SoundChannel> _channel;
    platform::SoundTransform _transform;
    double _position = 0;
    bool _looping = false;

    static std::map<const SoundClass*, std::shared_ptr<platform::Sound>> _sounds;
    static std::map<TypeName, std::vector<Sfx*>> _typePlaying;
    static std::map<TypeName, platform::SoundTransform> _typeTransforms;

private:
    void listen();
    void forgetChannel();
    int listener_ = 0;
};

} // namespace net::reruveruz
