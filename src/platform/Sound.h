#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventDispatcher.h"
#include "platform/SoundTransform.h"

struct SDL_RWops;

namespace platform {

class SoundChannel;
struct SoundData;

// Sound data loaded from a WAV file (PCM of 8, 16 or 32 bits, float or
// ADPCM, any rate, mono or stereo; more channels are mixed down to stereo).
class Sound : public EventDispatcher {
public:
    // Throws platform::Error naming the file when it is missing or not a
    // WAV file the loader understands.
    static std::shared_ptr<Sound> fromFile(const std::string& path);
    static std::shared_ptr<Sound> fromBytes(const std::vector<uint8_t>& bytes, const std::string& nameForErrors = "sound");

    Sound();
    ~Sound() override;

    // Length in milliseconds.
    double length() const;

    // Plays from startTimeMs into the sound; loops is the number of further
    // times it starts again from startTimeMs when it ends. Returns nullptr
    // when no channel is free or no output is open.
    std::shared_ptr<SoundChannel> play(double startTimeMs = 0, int loops = 0, const SoundTransform* transform = nullptr);

    const std::shared_ptr<SoundData>& data() const { return data_; }

private:
    // Decodes the WAV file that `rw` reads, and closes it.
    static std::shared_ptr<Sound> decode(SDL_RWops* rw, const std::string& nameForErrors);

    std::shared_ptr<SoundData> data_;
};

} // namespace platform
