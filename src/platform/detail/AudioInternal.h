#pragma once

// Shared between the sound classes; not for engine code.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundChannel;

// Decoded samples of one sound and, while a device is open, its OpenAL
// buffer. Samples stay in memory so the buffer can be made again after the
// device was closed and reopened.
struct SoundData {
    std::vector<int16_t> samples; // interleaved
    int channels = 1;             // 1 or 2
    int rate = 44100;
    int64_t frames = 0;
    uint32_t buffer = 0;
    uint64_t bufferGeneration = 0; // the device generation the buffer belongs to

    ~SoundData();
    // The buffer of the current device, made on first use; 0 when no device.
    uint32_t alBuffer();
    // A new buffer holding the frames from `fromFrame` to the end; the
    // caller owns it.
    uint32_t makeTailBuffer(int64_t fromFrame) const;
    double lengthMs() const { return rate > 0 ? static_cast<double>(frames) * 1000.0 / rate : 0.0; }
};

namespace audio {

// Generation of the open device; bumps at every close so stale buffer names
// are never handed to a new context.
uint64_t generation();
bool deviceOpen();
bool stereoAnglesSupported();
// The device's clock, in nanoseconds of sound it has mixed; restingSupported()
// says whether it and a source's offset read together with it are offered.
bool restingSupported();
int64_t deviceClockNs();
// A source's play offset in frames and the device clock it was read at.
struct OffsetAtClock {
    int64_t frame = 0;
    int64_t clockNs = 0;
};
OffsetAtClock offsetAtClock(uint32_t source);

// Sources are reused; returns false when none is free.
bool acquireSource(uint32_t& source);
void releaseSource(uint32_t source);

// Channels playing, held until they end or stop.
void addActive(const std::shared_ptr<SoundChannel>& channel);
void removeActive(SoundChannel* channel);

} // namespace audio
} // namespace platform
