/*
 * Packs and unpacks whole byte buffers with zlib. Compressing reserves the worst-case size and
 * trims it afterwards, while inflating grows its output in chunks because the final size is not
 * known beforehand. A failed compression throws; a failed inflation is reported in the status,
 * with no bytes.
 */
#include "data/Zlib.h"

#include <stdexcept>

#include <zlib.h>

std::vector<std::uint8_t> Zlib::compress(const std::vector<std::uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    // On entry size is the room in the buffer, on return the length actually written.
    const int result = ::compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
                                   Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) {
        throw std::runtime_error("zlib could not compress the level data");
    }
    out.resize(size);
    return out;
}

Zlib::Inflated Zlib::inflate(const std::vector<std::uint8_t>& bytes, std::size_t maxSize) {
    Inflated inflated;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return inflated;
    }
    std::vector<std::uint8_t>& out = inflated.bytes;
    bool tooLarge = false;
    std::uint8_t chunk[4096];
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = ::inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            break;
        }
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Tested after each chunk, so the output passes the limit by at most 4096 bytes before it
        // stops.
        if (out.size() > maxSize) {
            tooLarge = true;
            break;
        }
        // All input consumed without reaching the stream's end: incomplete.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            // A full chunk may leave output waiting inside zlib even with the input used up, so
            // only a chunk with room left proves that the stream was cut short.
            result = Z_BUF_ERROR;
        }
    }
    inflateEnd(&stream);
    if (tooLarge) {
        inflated.status = Status::TooLarge;
        out.clear();
    } else if (result == Z_STREAM_END) {
        inflated.status = Status::Ok;
    } else {
        out.clear();
    }
    return inflated;
}
