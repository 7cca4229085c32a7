/*
 * Turns relative asset paths into files under one root folder and loads them as text, raw bytes,
 * bitmaps or sounds. Each load resolves the path first, then reads or decodes, and throws Error on
 * a bad path or a missing file. Bitmaps and sounds are kept in maps keyed by the asset path as
 * given, so repeated requests share one object unless the caller opts out. Sounds can also be
 * decoded on background threads beforehand; getSound then collects the result, waiting if it is
 * unfinished.
 */
#include "platform/Assets.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include <cairo.h>
#include <unistd.h>

#include "platform/BitmapData.h"
#include "platform/Error.h"
#include "platform/Sound.h"
#include "platform/detail/BackgroundWork.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct AssetState {
    std::string root; // empty: the executable's folder
    std::map<std::string, std::shared_ptr<BitmapData>> bitmaps;
    std::map<std::string, std::shared_ptr<Sound>> sounds;
    // Sounds being decoded ahead; the last of each future waits for its
    // thread, so none outlives the program's end.
    std::map<std::string, std::shared_future<std::shared_ptr<Sound>>> ahead;
};

// Built on first use. No lock guards it, so the background decoding is handed a resolved path and
// does not come here.
AssetState& st() {
    static AssetState s;
    return s;
}

std::string executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current directory stands in as the root.
    if (ec)
        return fs::current_path(ec).string();
    return exe.parent_path().string();
}

// Asset paths are relative and stay inside the root: they come from data
// files, which must not reach anywhere else on the disk.
fs::path resolve(const std::string& assetPath) {
    const fs::path rel(assetPath);
    // An absolute path has to be refused because joining it with the root would discard the root.
    if (assetPath.empty() || rel.is_absolute())
        throw Error("Invalid asset path \"" + assetPath + "\"");
    // Whole components are compared, so "a/../b" is refused although it would stay inside, while a
    // name like "a..b" passes.
    for (const auto& part : rel)
        if (part == "..")
            throw Error("Invalid asset path \"" + assetPath + "\"");
    return fs::path(Assets::root()) / rel;
}

std::vector<uint8_t> readAll(const std::string& assetPath) {
    const fs::path file = resolve(assetPath);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw Error("Missing asset \"" + assetPath + "\" (looked for " + file.string() + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error("Cannot read asset \"" + assetPath + "\"");
    // One read of the whole file: the music stems are megabytes each, and
    // reading them a character at a time held up the first seconds of play.
    const auto size = fs::file_size(file, ec);
    // If the size cannot be had, the buffer starts empty and the loop below reads everything.
    std::vector<uint8_t> bytes(ec ? 0 : static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer down when the file turned out shorter than measured.
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file that changed size since it was measured is read to its end.
    for (char c; in.get(c);)
        bytes.push_back(static_cast<uint8_t>(c));
    // Only bad() tells of a failure here: reaching the end of the file sets the fail bit on every
    // successful read too.
    if (in.bad())
        throw Error("Cannot read asset \"" + assetPath + "\"");
    return bytes;
}

struct PngReader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

// Cairo calls this repeatedly for the next length bytes. Since at never passes the size, the
// subtraction cannot wrap, and a truncated file ends in a read error.
cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->bytes.size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::copy(r->bytes.begin() + static_cast<std::ptrdiff_t>(r->at),
              r->bytes.begin() + static_cast<std::ptrdiff_t>(r->at + length), data);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<BitmapData> decodePng(const std::vector<uint8_t>& bytes, const std::string& assetPath) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin()))
        throw Error("Asset \"" + assetPath + "\" is not a PNG picture");
    PngReader reader{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    // Cairo reports failure through the surface's status, not a null pointer, so the failed
    // surface is destroyed as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        throw Error("Cannot decode picture \"" + assetPath + "\": " + why);
    }
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    const bool hasAlpha = format == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by stride, in bytes, which may exceed four times the width.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            if (!hasAlpha) {
                // Without alpha the top byte of Cairo's pixel is undefined, so it is set to
                // opaque.
                p |= 0xFF000000u;
            } else {
                // Cairo keeps colour multiplied by alpha; the bitmap keeps it straight.
                const uint32_t a = p >> 24;
                // Handled apart because the division below would be by zero.
                if (a == 0) {
                    p = 0;
                } else if (a < 255) {
                    // Rounds to nearest: with a = 128, a stored 64 gives (64 * 255 + 64) / 128 =
                    // 128. The cap keeps a channel larger than its alpha from spilling into the
                    // next one.
                    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
                }
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = p;
        }
    }
    cairo_surface_destroy(surface);
    return BitmapData::fromPixels(w, h, pixels.data(), hasAlpha);
}

} // namespace

void Assets::setRoot(const std::string& directory) {
    st().root = directory;
    // Cached entries are keyed by relative path, so under a new root they would stand for the
    // wrong files.
    clearCache();
}

std::string Assets::root() {
    auto& s = st();
    // The default is worked out once and stored; setting an empty root brings it back on the next
    // call.
    if (s.root.empty())
        s.root = executableFolder();
    return s.root;
}

std::string Assets::path(const std::string& assetPath) { return resolve(assetPath).string(); }

// A path that resolve() refuses counts as absent instead of throwing.
bool Assets::exists(const std::string& assetPath) {
    try {
        std::error_code ec;
        return fs::is_regular_file(resolve(assetPath), ec);
    } catch (const Error&) {
        return false;
    }
}

std::string Assets::getText(const std::string& assetPath) {
    const std::vector<uint8_t> bytes = readAll(assetPath);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Assets::getBytes(const std::string& assetPath) { return readAll(assetPath); }

std::shared_ptr<BitmapData> Assets::getBitmapData(const std::string& assetPath, bool useCache) {
    auto& s = st();
    if (useCache) {
        auto it = s.bitmaps.find(assetPath);
        if (it != s.bitmaps.end())
            return it->second;
    }
    // A failed decode throws before anything is stored, so a later call tries again.
    auto bitmap = decodePng(readAll(assetPath), assetPath);
    if (useCache)
        s.bitmaps[assetPath] = bitmap;
    return bitmap;
}

namespace {

// Takes the resolved file so that it can run on a background thread; assetPath serves only the
// error message.
std::shared_ptr<Sound> decodeSound(const std::string& assetPath, const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw Error("Missing asset \"" + assetPath + "\" (looked for " + file.string() + ")");
    return Sound::fromFile(file.string());
}

} // namespace

std::shared_ptr<Sound> Assets::getSound(const std::string& assetPath, bool useCache) {
    auto& s = st();
    if (useCache) {
        auto it = s.sounds.find(assetPath);
        if (it != s.sounds.end())
            return it->second;
        // Reached only with useCache: an uncached request decodes afresh and leaves the pending
        // one in place.
        if (auto a = s.ahead.find(assetPath); a != s.ahead.end()) {
            const auto decoding = a->second;
            // Erased before get() so that a failed decode is not kept: the next request decodes
            // again. The local copy of the future keeps the result alive meanwhile.
            s.ahead.erase(a);
            auto sound = decoding.get(); // throws what the decoding threw
            s.sounds[assetPath] = sound;
            return sound;
        }
    }
    auto sound = decodeSound(assetPath, resolve(assetPath));
    if (useCache)
        s.sounds[assetPath] = sound;
    return sound;
}

void Assets::decodeSoundsAhead(const std::vector<std::string>& assetPaths) {
    auto& s = st();
    for (const std::string& assetPath : assetPaths) {
        // Already decoded or already under way, which also covers a path listed twice.
        if (s.sounds.count(assetPath) || s.ahead.count(assetPath))
            continue;
        fs::path file;
        try {
            // Resolved here and not in the task, because root() may write the shared state. On a
            // bad path file stays empty, and the task throws, which getSound later passes on.
            file = resolve(assetPath);
        } catch (const Error&) {
            // Said when the sound is asked for.
        }
        s.ahead[assetPath] =
            std::async(std::launch::async, [assetPath, file] {
                detail::yieldToFrames();
                if (file.empty())
                    throw Error("Invalid asset path \"" + assetPath + "\"");
                return decodeSound(assetPath, file);
            }).share();
    }
}

// Does not block. True when nothing is pending, and a decode that failed counts as ready; its
// error appears in getSound.
bool Assets::soundsAheadReady() {
    for (const auto& [path, decoding] : st().ahead)
        if (decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    return true;
}

void Assets::clearCache() {
    st().bitmaps.clear();
    st().sounds.clear();
    // Dropping the last future of a running decode blocks until it finishes, so this call can take
    // as long as the slowest one.
    st().ahead.clear();
}

} // namespace platform
