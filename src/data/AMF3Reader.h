#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/AMF3Document.h"
#include "data/AMF3Value.h"

// Reads AMF3 values (Adobe's Action Message Format, version 3) from a byte
// range into a document. The string, object and traits reference tables
// live as long as the reader, so they span every value it reads, as they do
// across the pairs of a shared-object file.
//
// Every read is checked against the end of the range, every reference
// against its table, and every length or count against the bytes left (an
// element takes at least one byte), so a document never holds more values
// than its file has bytes. No room is set aside for a count before its
// values are read: nested containers could each claim the rest of the file.
// Containers may nest MAX_DEPTH deep. Anything else is an AMF3Error; the
// document then holds a partial result.
class AMF3Reader {
public:
    // A save nests four deep (its slots, a slot, a slot's marks); the limit
    // keeps the reader's own stack small whatever the file holds.
    static constexpr int MAX_DEPTH = 64;

    AMF3Reader(std::span<const std::uint8_t> bytes, AMF3Document& document)
        : bytes_(bytes), document_(document) {}

    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }
    std::size_t bytesLeft() const { return atEnd() ? 0 : bytes_.size() - position_; }
    // Moves on by up to n bytes, stopping at the end.
    void skip(std::size_t n) { position_ += n < bytesLeft() ? n : bytesLeft(); }

    // A string without a type marker (UTF-8-vr); its text index.
    std::uint32_t readString();
    // One value with its type marker.
    AMF3Value readValue() { return readValue(0); }

private:
    struct Traits {
        bool dynamic = false;
        std::vector<std::uint32_t> sealed; // member names, text indexes
    };

    std::uint8_t readByte();
    std::uint32_t readU29();
    double readDouble();
    // The header of a value that may be a reference: the inline length or
    // count, or (via `reference`) the value at a checked object-table index.
    bool readInlineHeader(std::uint32_t& lengthOrCount, AMF3Value& reference);
    void need(std::size_t count, std::size_t bytesEach, const char* what) const;

    AMF3Value readValue(int depth);
    AMF3Value readBlob(AMF3Value::Type type);
    AMF3Value readDate();
    AMF3Value readArray(int depth);
    AMF3Value readObject(int depth);
    AMF3Value readVector(std::uint8_t marker, int depth);
    AMF3Value readDictionary(int depth);
    // The traits an object header names or brings; their index.
    std::size_t readTraits(std::uint32_t header);
    AMF3Value newContainer(AMF3Value::Type type);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    AMF3Document& document_;
    std::vector<std::uint32_t> strings_; // string table: text indexes
    std::vector<AMF3Value> objects_;     // object table
    std::vector<Traits> traits_;         // traits table
};
