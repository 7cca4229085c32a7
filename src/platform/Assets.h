#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class BitmapData;
class Sound;

// The game's asset files, named by paths relative to the asset root: the
// folder of the executable unless set otherwise. Missing or unreadable
// files, and paths that try to leave the root, throw platform::Error with a
// message naming the asset.
class Assets {
public:
    static void setRoot(const std::string& directory);
    static std::string root();

    // The file system path of an asset.
    static std::string path(const std::string& assetPath);
    static bool exists(const std::string& assetPath);
    static std::string getText(const std::string& assetPath);
    static std::vector<uint8_t> getBytes(const std::string& assetPath);
    // PNG pictures and WAV sounds are decoded once and shared afterwards,
    // unless useCache is false.
    static std::shared_ptr<BitmapData> getBitmapData(const std::string& assetPath, bool useCache = true);
    static std::shared_ptr<Sound> getSound(const std::string& assetPath, bool useCache = true);
    // Reads and decodes these sounds on threads of their own, so that no
    // frame waits for them; getSound takes each when it is asked for
    // (waiting only for one not ready yet). Sounds kept already, or asked
    // for ahead already, are not read again.
    static void decodeSoundsAhead(const std::vector<std::string>& assetPaths);
    // True once every sound asked for ahead is decoded or found unreadable.
    static bool soundsAheadReady();
    static void clearCache();
};

} // namespace platform
