#pragma once

#include <cstdint>
#include <vector>

#include "data/LevelStringError.h"

// A growable byte buffer with a read position: the body of a level string
// while it is read or written. Reads are signed single bytes; reading past
// the end raises the end-of-file error, which is how a truncated level
// string is told apart from one whose optional lists are merely absent.
class ByteStream {
public:
    ByteStream() = default;
    explicit ByteStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t bytesAvailable() const { return bytes_.size() - position_; }

    int readByte() {
        if (position_ >= bytes_.size()) {
            throw LevelStringError("end of file: the level data ends early");
        }
        return static_cast<std::int8_t>(bytes_[position_++]);
    }

    // Keeps the low 8 bits, as a byte write does.
    void writeByte(int value) { bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF)); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};
