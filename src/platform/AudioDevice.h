#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The output that every channel plays through. The program opens the
// default output; tests open OpenAL Soft's loopback device, which produces
// samples only when asked, so nothing needs audio hardware and the sound can
// be checked sample by sample.
class AudioDevice {
public:
    // Opens the default output. Returns false (and the game runs silent:
    // Sound::play gives no channel) when there is none.
    static bool openDefault();
    // Opens a loopback device rendering interleaved float samples (floats,
    // so the output is not dithered and silence is exactly 0).
    // Throws platform::Error when the loopback extension is missing.
    static void openLoopback(int sampleRate = 44100, int channels = 2);
    // Stops all channels and closes the device. Sounds loaded before keep
    // their data and are uploaded again when a device is next opened.
    static void close();
    static bool isOpen();
    static bool isLoopback();
    static int sampleRate();
    static int channels();

    // Loopback only: renders the next frames (one sample per channel each)
    // and returns them interleaved.
    static std::vector<float> render(int frames);

    // Delivers "soundComplete" for every channel that reached its end. The
    // application loop calls it every pass; tests call it after render().
    static void pump();

    // Opens the default output when nothing is open yet; every sound call
    // goes through it, so playing works without an explicit open.
    static bool ensureOpen();
};

} // namespace platform
