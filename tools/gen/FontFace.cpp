// Writes one face of a font collection (.ttc) as a standalone font file.
//   quorvane-font-face COLLECTION INDEX OUT
// Debian ships the CJK fonts as collections of all regions; the game wants
// one file per language whose first (only) face is that language's, so a
// font registry that reads the first face finds the right one.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t u32(const Bytes& b, size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("truncated font file");
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint16_t u16(const Bytes& b, size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("truncated font file");
    return uint16_t(b[at] << 8 | b[at + 1]);
}

void put32(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// The font checksum: the sum of big-endian 32-bit words, zero-padded.
uint32_t checksum(const Bytes& b, size_t from, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? b[from + i + k] : 0);
        sum += word;
    }
    return sum;
}

Bytes extractFace(const Bytes& in, uint32_t index) {
    size_t face = 0;
    if (u32(in, 0) == 0x74746366) {  // 'ttcf'
        const uint32_t count = u32(in, 8);
        if (index >= count) throw std::runtime_error("the collection has " + std::to_string(count) + " faces");
        face = u32(in, 12 + 4 * index);
    } else if (index != 0) {
        throw std::runtime_error("not a font collection, only face 0 exists");
    }
    const uint16_t tables = u16(in, face + 4);
    const size_t header = 12 + 16 * size_t(tables);
    Bytes out(header);
    std::copy(in.begin() + face, in.begin() + face + 12, out.begin());
    size_t headAt = 0;
    for (uint16_t t = 0; t < tables; ++t) {
        const size_t rec = face + 12 + 16 * size_t(t);
        const uint32_t tag = u32(in, rec), offset = u32(in, rec + 8), length = u32(in, rec + 12);
        if (size_t(offset) + length > in.size()) throw std::runtime_error("table outside the file");
        const size_t at = out.size();
        out.insert(out.end(), in.begin() + offset, in.begin() + offset + length);
        out.resize((out.size() + 3) & ~size_t(3), 0);
        if (tag == 0x68656164) {  // 'head': its whole-file adjustment is redone below
            if (length < 12) throw std::runtime_error("head table too short");
            headAt = at;
            put32(out, at + 8, 0);
        }
        const size_t orec = 12 + 16 * size_t(t);
        put32(out, orec, tag);
        put32(out, orec + 4, checksum(out, at, length));
        put32(out, orec + 8, uint32_t(at));
        put32(out, orec + 12, length);
    }
    put16(out, 4, tables);
    if (headAt) put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: quorvane-font-face COLLECTION INDEX OUT\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Bytes face = extractFace(bytes, uint32_t(std::stoul(argv[2])));
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(face.data()), std::streamsize(face.size()));
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quorvane-font-face: " << e.what() << "\n";
        return 1;
    }
}
