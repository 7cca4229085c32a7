/*
 * Loads WAV data into 16-bit samples in memory and plays it through OpenAL. fromFile() and
 * fromBytes() check the header and hand a stream to decode(), which fills a SoundData. The samples
 * stay in memory, and the OpenAL buffer is made from them when first needed and again after the
 * device's generation changes. play() opens the device, starts a channel that shares the
 * SoundData, and registers it as active.
 */
#include "platform/Sound.h"

#include <cstring>

#include <AL/al.h>
#include <SDL.h>

#include "platform/AudioDevice.h"
#include "platform/Error.h"
#include "platform/SoundChannel.h"
#include "platform/detail/AudioInternal.h"

namespace platform {

namespace {

ALenum alFormat(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

uint32_t upload(const int16_t* samples, int64_t frames, int channels, int rate) {
    // Clears an error left by earlier calls, so that the check below answers for alGenBuffers
    // alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alBufferData(buffer, alFormat(channels), samples,
                 static_cast<ALsizei>(frames * channels * static_cast<int64_t>(sizeof(int16_t))), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

} // namespace

SoundData::~SoundData() {
    // A buffer of an earlier generation went with its context, and its number may since name
    // another one, so only a current buffer is deleted.
    if (buffer != 0 && bufferGeneration == audio::generation() && audio::deviceOpen())
        alDeleteBuffers(1, &buffer);
}

uint32_t SoundData::alBuffer() {
    if (!audio::deviceOpen() || frames == 0)
        return 0;
    // A failed upload leaves buffer at 0, so the next call tries again.
    if (buffer == 0 || bufferGeneration != audio::generation()) {
        buffer = upload(samples.data(), frames, channels, rate);
        bufferGeneration = audio::generation();
    }
    return buffer;
}

// Each call makes a new buffer that the caller must delete; 0 means no device, nothing left after
// fromFrame, or a failed upload.
uint32_t SoundData::makeTailBuffer(int64_t fromFrame) const {
    if (!audio::deviceOpen() || fromFrame >= frames)
        return 0;
    // Samples are interleaved, so frame 100 of a stereo sound starts at sample 200.
    return upload(samples.data() + fromFrame * channels, frames - fromFrame, channels, rate);
}

std::shared_ptr<Sound> Sound::fromFile(const std::string& path) {
    // Read by the decoder straight from the file: the music stems are
    // megabytes each, and every copy of them costs.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        throw Error("Cannot open sound file \"" + path + "\"");
    char header[12] = {};
    const bool wav = SDL_RWread(rw, header, 1, sizeof header) == sizeof header && std::memcmp(header, "RIFF", 4) == 0 &&
                     std::memcmp(header + 8, "WAVE", 4) == 0 && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0;
    if (!wav) {
        SDL_RWclose(rw);
        throw Error("\"" + path + "\" is not a WAV file");
    }
    return decode(rw, path);
}

std::shared_ptr<Sound> Sound::fromBytes(const std::vector<uint8_t>& bytes, const std::string& nameForErrors) {
    // The size is checked first because the comparisons read up to byte 12.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw Error("\"" + nameForErrors + "\" is not a WAV file");
    // The stream reads the caller's bytes in place; decode() finishes with them before it returns.
    return decode(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), nameForErrors);
}

std::shared_ptr<Sound> Sound::decode(SDL_RWops* rw, const std::string& nameForErrors) {
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    // The argument 1 makes SDL close the stream, on failure too, so no path here closes it again.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &raw, &rawLength))
        throw Error("Cannot read WAV file \"" + nameForErrors + "\": " + SDL_GetError());

    // Everything plays as 16-bit samples, mono or stereo, at the file's rate.
    const int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        static_cast<Uint8>(outChannels), spec.freq);
    if (built < 0) {
        SDL_FreeWAV(raw);
        throw Error("Unsupported WAV format in \"" + nameForErrors + "\": " + SDL_GetError());
    }
    // Samples already in the right form (the usual case) are copied once,
    // straight from the decoder's buffer: the music stems are megabytes each.
    std::unique_ptr<Uint8, void (*)(Uint8*)> decoded(raw, SDL_FreeWAV);
    std::vector<uint8_t> work;
    const uint8_t* out = raw;
    size_t outBytes = rawLength;
    // SDL returns 1 when a conversion is needed and 0 when the samples already fit.
    if (built == 1) {
        // SDL converts in place, so the buffer must hold the largest intermediate form: len_mult
        // times the input.
        work.resize(static_cast<size_t>(rawLength) * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(work.data(), raw, rawLength);
        // Frees the decoder's buffer before converting, to hold less at once; out still points
        // into it until it is set below.
        decoded.reset();
        cvt.buf = work.data();
        cvt.len = static_cast<int>(rawLength);
        if (SDL_ConvertAudio(&cvt) != 0)
            throw Error("Cannot convert WAV file \"" + nameForErrors + "\": " + SDL_GetError());
        out = work.data();
        outBytes = static_cast<size_t>(cvt.len_cvt);
    }

    auto sound = std::make_shared<Sound>();
    auto& d = *sound->data_;
    d.channels = outChannels;
    d.rate = spec.freq;
    // A trailing partial frame is dropped: 1002 bytes of stereo at 4 bytes a frame give 250
    // frames, and 1000 bytes are copied.
    d.frames = static_cast<int64_t>(outBytes / (sizeof(int16_t) * static_cast<size_t>(outChannels)));
    d.samples.resize(static_cast<size_t>(d.frames * outChannels));
    std::memcpy(d.samples.data(), out, d.samples.size() * sizeof(int16_t));
    return sound;
}

Sound::Sound() : data_(std::make_shared<SoundData>()) {}

Sound::~Sound() = default;

double Sound::length() const { return data_->lengthMs(); }

std::shared_ptr<SoundChannel> Sound::play(double startTimeMs, int loops, const SoundTransform* transform) {
    if (!AudioDevice::ensureOpen())
        return nullptr;
    // Sharing data_ keeps the samples and their buffer alive while the channel plays, even if the
    // Sound is gone.
    auto channel = std::make_shared<SoundChannel>(data_, startTimeMs, loops, transform ? *transform : SoundTransform());
    if (!channel->begin())
        return nullptr;
    // Only a channel that began is registered; one started past the end counts too, as its
    // completion is still to be reported.
    audio::addActive(channel);
    return channel;
}

} // namespace platform
