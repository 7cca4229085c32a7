#include "platform/AudioDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include <dlfcn.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/Error.h"
#include "platform/SoundChannel.h"
#include "platform/SoundMixer.h"
#include "platform/detail/AudioInternal.h"

namespace platform {

namespace {

// Enough for the layered music (two sets of stems) and a burst of effects.
constexpr size_t kMaxSources = 128;

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool defaultFailed = false;
    bool stereoAngles = false;
    int sampleRate = 0;
    int channels = 0;
    uint64_t generation = 1;
    std::vector<ALuint> freeSources;
    size_t sourceCount = 0;
    std::vector<std::shared_ptr<SoundChannel>> active;
    SoundTransform mixer;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCGETINTEGER64VSOFT deviceInteger64 = nullptr;
    LPALGETSOURCEI64VSOFT sourceInteger64 = nullptr;
};

DeviceState& st() {
    static DeviceState* s = new DeviceState(); // outlives static Sounds
    return *s;
}

bool makeContext(ALCdevice* device, const ALCint* attributes) {
    auto& s = st();
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    s.device = device;
    s.context = context;
    s.stereoAngles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES") == AL_TRUE;
    s.deviceInteger64 = nullptr;
    s.sourceInteger64 = nullptr;
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_TRUE &&
        alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE) {
        s.deviceInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        s.sourceInteger64 = reinterpret_cast<LPALGETSOURCEI64VSOFT>(alGetProcAddress("alGetSourcei64vSOFT"));
    }
    // Positions only pan: no fading with distance, no Doppler.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, static_cast<ALfloat>(std::max(0.0, s.mixer.volume)));
    return true;
}

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card the sound libraries report, as errors,
// each device they try and fail to open: a dozen lines of ALSA and OpenAL
// before ours. A start without sound says so in our one line instead;
// QUORVANE_AUDIO_DEBUG=1 lets the libraries speak.
void quietSoundLibraries() {
    if (const char* debug = std::getenv("QUORVANE_AUDIO_DEBUG"); debug && *debug && std::strcmp(debug, "0") != 0)
        return;
    // Read by OpenAL when it is first used; a level set by hand stays.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL opens ALSA's library itself; opened here first, it is the same
    // library, and stays loaded for the handler to stay in place.
    static void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler)
        setHandler(ignoreAlsaMessage);
}

// The output limiter works out a gain for every sample it mixes, close to
// half of all the mixing while the music plays on a screen at rest. The mix
// keeps well below full scale (a centred stem at its loudest peaks near
// 0.4), so it is left off: sounds piling up past full scale would clip
// rather than be pressed down.
bool limiterOff(ALCdevice* device) { return alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE; }

} // namespace

namespace audio {

uint64_t generation() { return st().generation; }
bool deviceOpen() { return st().context != nullptr; }
bool stereoAnglesSupported() { return st().stereoAngles; }

bool restingSupported() {
    auto& s = st();
    return s.context && s.deviceInteger64 && s.sourceInteger64;
}

int64_t deviceClockNs() {
    auto& s = st();
    ALCint64SOFT ns = 0;
    if (restingSupported())
        s.deviceInteger64(s.device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    return ns;
}

OffsetAtClock offsetAtClock(uint32_t source) {
    auto& s = st();
    ALint64SOFT values[2] = {0, 0};
    if (restingSupported())
        s.sourceInteger64(source, AL_SAMPLE_OFFSET_CLOCK_SOFT, values);
    // The offset is in frames with 32 bits of fraction.
    return {values[0] >> 32, values[1]};
}

bool acquireSource(uint32_t& source) {
    auto& s = st();
    if (!s.context)
        return false;
    if (!s.freeSources.empty()) {
        source = s.freeSources.back();
        s.freeSources.pop_back();
        return true;
    }
    if (s.sourceCount >= kMaxSources)
        return false;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR)
        return false;
    ++s.sourceCount;
    source = id;
    return true;
}

void releaseSource(uint32_t source) {
    auto& s = st();
    if (!s.context)
        return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    s.freeSources.push_back(source);
}

void addActive(const std::shared_ptr<SoundChannel>& channel) { st().active.push_back(channel); }

void removeActive(SoundChannel* channel) {
    auto& a = st().active;
    auto it = std::find_if(a.begin(), a.end(), [&](const auto& c) { return c.get() == channel; });
    if (it == a.end())
        return;
    // The list may hold the last reference: let go after erasing.
    std::shared_ptr<SoundChannel> keep = std::move(*it);
    a.erase(it);
}

} // namespace audio

bool AudioDevice::openDefault() {
    auto& s = st();
    if (s.context)
        return true;
    quietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        s.defaultFailed = true;
        std::cerr << "AudioDevice: no sound output; playing silent" << std::endl;
        return false;
    }
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    if (!makeContext(device, limiterOff(device) ? attributes : nullptr)) {
        s.defaultFailed = true;
        std::cerr << "AudioDevice: cannot start sound output; playing silent" << std::endl;
        return false;
    }
    s.loopback = false;
    ALCint value = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &value);
    s.sampleRate = value;
    s.channels = 2;
    return true;
}

void AudioDevice::openLoopback(int sampleRate, int channels) {
    auto& s = st();
    close();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw Error("The sound library has no loopback device");
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !render)
        throw Error("The sound library has no loopback device");
    ALCdevice* device = openLoop(nullptr);
    if (!device)
        throw Error("Cannot open the loopback sound device");
    const ALCint channelFormat = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    // Heard as the default device plays it: without the limiter.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, channelFormat, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                                 limiterOff(device) ? ALC_OUTPUT_LIMITER_SOFT : 0, ALC_FALSE, 0};
    if (!makeContext(device, attributes))
        throw Error("Cannot start the loopback sound device");
    s.loopback = true;
    s.renderSamples = render;
    s.sampleRate = sampleRate;
    s.channels = channels == 1 ? 1 : 2;
}

void AudioDevice::close() {
    auto& s = st();
    if (!s.context)
        return;
    // Channels forget their sources; they report no completion.
    auto active = std::move(s.active);
    s.active.clear();
    for (auto& c : active)
        c->detach();
    active.clear();
    for (ALuint src : s.freeSources)
        alDeleteSources(1, &src);
    s.freeSources.clear();
    s.sourceCount = 0;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.loopback = false;
    s.renderSamples = nullptr;
    s.deviceInteger64 = nullptr;
    s.sourceInteger64 = nullptr;
    ++s.generation; // buffers of the old context are gone with it
}

bool AudioDevice::isOpen() { return st().context != nullptr; }
bool AudioDevice::isLoopback() { return st().loopback; }
int AudioDevice::sampleRate() { return st().sampleRate; }
int AudioDevice::channels() { return st().channels; }

std::vector<float> AudioDevice::render(int frames) {
    auto& s = st();
    if (!s.loopback || frames <= 0)
        return {};
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(s.channels));
    s.renderSamples(s.device, out.data(), frames);
    return out;
}

void AudioDevice::pump() {
    auto& s = st();
    if (s.active.empty())
        return;
    // Every channel first, then the reports: their listeners may stop or
    // start channels. Most pumps find nothing ended and copy nothing.
    std::vector<std::shared_ptr<SoundChannel>> ended;
    // The device's clock, read once for all the silent stems resting.
    std::optional<int64_t> clockNs;
    for (const auto& channel : s.active)
        if (channel->service(clockNs))
            ended.push_back(channel);
    for (auto& channel : ended) {
        // Stopped by an earlier report: a stopped channel reports nothing.
        const bool active = std::any_of(s.active.begin(), s.active.end(), [&](const auto& c) { return c == channel; });
        if (!active)
            continue;
        audio::removeActive(channel.get());
        Event complete(SoundChannel::SOUND_COMPLETE);
        channel->dispatchEvent(complete);
    }
}

bool AudioDevice::ensureOpen() {
    auto& s = st();
    if (s.context)
        return true;
    if (s.defaultFailed)
        return false;
    return openDefault();
}

SoundTransform SoundMixer::soundTransform() { return st().mixer; }

void SoundMixer::setSoundTransform(const SoundTransform& transform) {
    auto& s = st();
    s.mixer = transform;
    if (s.context)
        alListenerf(AL_GAIN, static_cast<ALfloat>(std::max(0.0, transform.volume)));
}

void SoundMixer::stopAll() {
    auto active = st().active;
    for (auto& c : active)
        c->stop();
}

} // namespace platform
