#include "platform/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include <AL/al.h>
#include <AL/alext.h>

#include "platform/detail/AudioInternal.h"

namespace platform {

namespace {

// A looping channel keeps this much queued ahead, so a slow frame never
// starves it; beyond it, passes are queued as earlier ones finish.
constexpr double kQueueAheadMs = 500.0;
constexpr int64_t kMaxQueuedPasses = 256;

} // namespace

SoundChannel::SoundChannel(std::shared_ptr<SoundData> sound, double startMs, int loops, const SoundTransform& transform)
    : sound_(std::move(sound)), startMs_(startMs > 0 ? startMs : 0), loops_(loops > 0 ? loops : 0), transform_(transform) {}

SoundChannel::~SoundChannel() {
    releaseSource();
    if (tailBuffer_ != 0 && audio::deviceOpen())
        alDeleteBuffers(1, &tailBuffer_);
}

bool SoundChannel::begin() {
    SoundData& d = *sound_;
    const double startAt = std::round(startMs_ * d.rate / 1000.0);
    const int64_t startFrame = startAt < static_cast<double>(d.frames) ? static_cast<int64_t>(startAt) : d.frames;
    if (startFrame >= d.frames) {
        // Nothing left to play: the channel exists and ends at once.
        endPending_ = true;
        finalPosition_ = d.lengthMs();
        return true;
    }
    const uint32_t whole = d.alBuffer();
    if (whole == 0)
        return false;
    if (loops_ > 0 && startFrame > 0) {
        // Every pass starts at the offset, so the passes are queued copies
        // of the sound's tail.
        tailBuffer_ = d.makeTailBuffer(startFrame);
        if (tailBuffer_ == 0)
            return false;
        playBuffer_ = tailBuffer_;
        baseFrames_ = startFrame;
        iterationFrames_ = d.frames - startFrame;
    } else {
        playBuffer_ = whole;
        baseFrames_ = 0;
        iterationFrames_ = d.frames;
    }
    if (!audio::acquireSource(source_))
        return false;
    hasSource_ = true;

    alSourceRewind(source_); // back to the initial state, so an offset applies at play
    alSourcei(source_, AL_BUFFER, 0);
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    toQueue_ = static_cast<int64_t>(loops_) + 1;
    queueMore();
    if (loops_ == 0 && startFrame > 0)
        alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(startFrame)); // applies at play
    applyTransform();
    alSourcePlay(source_);
    playing_ = true;
    followVolume();
    return true;
}

void SoundChannel::queueMore() {
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    const double passMs = static_cast<double>(iterationFrames_) * 1000.0 / sound_->rate;
    const int64_t ahead = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(kQueueAheadMs / std::max(passMs, 1.0))) + 1, 2,
                                              kMaxQueuedPasses);
    while (toQueue_ > 0 && queued < ahead) {
        ALuint b = playBuffer_;
        alSourceQueueBuffers(source_, 1, &b);
        --toQueue_;
        ++queued;
    }
}

bool SoundChannel::service(std::optional<int64_t>& clockNs) {
    if (endPending_) {
        endPending_ = false;
        return true;
    }
    if (!playing_ || !hasSource_)
        return false;
    if (resting_) {
        if (!clockNs)
            clockNs = audio::deviceClockNs();
        if (restingFrameAt(*clockNs) < sound_->frames)
            return false;
        playing_ = false;
        finalPosition_ = sound_->lengthMs();
        releaseSource();
        return true;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (toQueue_ > 0) {
        // Finished passes leave the queue so the queue stays short; the
        // offset then counts from the first pass still queued, which is why
        // position() takes it modulo one pass.
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        ALint queued = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        // Keep at least one buffer queued: unqueueing all of a stopped
        // source would lose its place.
        ALint removable = std::min(processed, queued - (state == AL_STOPPED ? 0 : 1));
        for (ALint i = 0; i < removable; ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source_, 1, &b);
        }
        queueMore();
        if (state == AL_STOPPED) // starved between two pumps: go on
            alSourcePlay(source_);
        return false;
    }
    if (state != AL_STOPPED)
        return false;
    playing_ = false;
    finalPosition_ = sound_->lengthMs();
    releaseSource();
    return true;
}

double SoundChannel::position() const {
    if (!playing_ || !hasSource_)
        return finalPosition_;
    int64_t frame = 0;
    if (resting_) {
        frame = std::min(restingFrame(), sound_->frames);
    } else {
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        frame = baseFrames_ + (iterationFrames_ > 0 ? static_cast<int64_t>(offset) % iterationFrames_ : 0);
    }
    return static_cast<double>(frame) * 1000.0 / sound_->rate;
}

bool SoundChannel::playing() const { return playing_ || endPending_; }

void SoundChannel::stop() {
    if (playing_) {
        finalPosition_ = position();
        playing_ = false;
    }
    endPending_ = false;
    releaseSource();
    audio::removeActive(this); // may drop the device's reference to this channel
}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
    transform_ = transform;
    applyTransform();
    followVolume();
}

void SoundChannel::followVolume() {
    if (!playing_ || !hasSource_)
        return;
    if (!(transform_.volume > 0))
        rest();
    else if (resting_)
        wake();
}

void SoundChannel::rest() {
    // Looping passes are queued buffer by buffer; they play on as before.
    if (resting_ || loops_ != 0 || !audio::restingSupported())
        return;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        return; // ended: the next pump reports it
    const audio::OffsetAtClock at = audio::offsetAtClock(source_);
    alSourcePause(source_);
    restFrame_ = baseFrames_ + at.frame;
    restClockNs_ = at.clockNs;
    resting_ = true;
}

void SoundChannel::wake() {
    const int64_t frame = restingFrame();
    if (frame >= sound_->frames)
        return; // it ended while silent: the next pump reports it
    alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame - baseFrames_));
    alSourcePlay(source_);
    resting_ = false;
}

int64_t SoundChannel::restingFrame() const { return restingFrameAt(audio::deviceClockNs()); }

int64_t SoundChannel::restingFrameAt(int64_t clockNs) const {
    const double elapsedNs = static_cast<double>(clockNs - restClockNs_);
    return restFrame_ + std::max<int64_t>(0, std::llround(elapsedNs * sound_->rate / 1e9));
}

void SoundChannel::applyTransform() {
    if (!hasSource_)
        return;
    alSourcef(source_, AL_GAIN, static_cast<ALfloat>(std::max(0.0, transform_.volume)));
    const double pan = std::isnan(transform_.pan) ? 0.0 : std::clamp(transform_.pan, -1.0, 1.0);
    if (sound_->channels == 1) {
        // A point on the unit circle in front of the listener: -1 hard left,
        // 1 hard right.
        alSource3f(source_, AL_POSITION, static_cast<ALfloat>(pan), 0.0f, static_cast<ALfloat>(-std::sqrt(1.0 - pan * pan)));
    } else if (audio::stereoAnglesSupported()) {
        // Both speakers of a stereo sound swing towards the panned side and
        // meet there at full pan.
        const double pi = 3.14159265358979323846;
        double left = pi / 6, right = -pi / 6;
        if (pan > 0) {
            left -= pan * (pi / 6 + pi / 2);
            right -= pan * (pi / 2 - pi / 6);
        } else if (pan < 0) {
            left += -pan * (pi / 2 - pi / 6);
            right += -pan * (pi / 6 + pi / 2);
        }
        const ALfloat angles[2] = {static_cast<ALfloat>(left), static_cast<ALfloat>(right)};
        alSourcefv(source_, AL_STEREO_ANGLES, angles);
    }
}

void SoundChannel::releaseSource() {
    resting_ = false;
    if (!hasSource_)
        return;
    hasSource_ = false;
    audio::releaseSource(source_);
    source_ = 0;
}

void SoundChannel::detach() {
    if (playing_)
        finalPosition_ = position();
    playing_ = false;
    endPending_ = false;
    resting_ = false;
    // The context is about to go, and its sources and buffers with it.
    hasSource_ = false;
    source_ = 0;
    tailBuffer_ = 0;
}

} // namespace platform
