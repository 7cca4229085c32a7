#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/EventDispatcher.h"
#include "platform/SoundTransform.h"

namespace platform {

struct SoundData;

// One playing instance of a Sound. It dispatches "soundComplete" on the main
// thread (from AudioDevice::pump) when it reaches its end after its loops;
// stop() ends it without that event.
//
// A single pass at volume 0 rests: its source is paused and its place is
// kept by the device's clock, so the mixer spends nothing on a sound nobody
// hears (the music keeps most of its stems playing silently). Given a volume
// again, it goes on from where it would have been had it played all along;
// its position and its end are those of a sound that kept playing.
class SoundChannel : public EventDispatcher {
public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";

    ~SoundChannel() override;

    // Milliseconds into the sound; it stays where it was after stop() and is
    // the sound's length after the channel completed.
    double position() const;
    void stop();
    bool playing() const;
    // Paused at volume 0 (see above); it still counts as playing.
    bool resting() const { return resting_; }

    SoundTransform soundTransform() const { return transform_; }
    void setSoundTransform(const SoundTransform& transform);

    // Made by Sound::play; begin() claims a source and starts it, false
    // when none is free.
    SoundChannel(std::shared_ptr<SoundData> sound, double startMs, int loops, const SoundTransform& transform);
    bool begin();
    // Called by AudioDevice::pump: keeps a looping queue fed; true once,
    // when the channel has played to its end. `clockNs` is the device's
    // clock as one pump read it for all its resting channels (read here,
    // and kept, while it is not yet known).
    bool service(std::optional<int64_t>& clockNs);
    // The device is closing: stop and forget the source without an event.
    void detach();

private:
    void applyTransform();
    void queueMore();
    void releaseSource();
    // Rests while silent, plays on when heard.
    void followVolume();
    void rest();
    void wake();
    int64_t restingFrame() const;
    int64_t restingFrameAt(int64_t clockNs) const;

    std::shared_ptr<SoundData> sound_;
    double startMs_;
    int loops_;
    SoundTransform transform_;
    uint32_t source_ = 0;
    bool hasSource_ = false;
    uint32_t playBuffer_ = 0;     // what is queued: the sound's buffer or tailBuffer_
    uint32_t tailBuffer_ = 0;     // the sound from startMs_ on, when looping from an offset
    int64_t baseFrames_ = 0;      // frames of the sound before playBuffer_ starts
    int64_t iterationFrames_ = 0; // frames of one pass through playBuffer_
    int64_t toQueue_ = 0;         // passes not queued yet
    bool playing_ = false;
    bool endPending_ = false;     // nothing to play: completes at the next pump
    bool resting_ = false;        // paused while silent; see above
    int64_t restFrame_ = 0;       // the frame it rested at
    int64_t restClockNs_ = 0;     // the device clock when it was there
    double finalPosition_ = 0;
};

} // namespace platform
