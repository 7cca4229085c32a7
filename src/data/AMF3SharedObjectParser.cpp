/*
 * Checks the marker and the encoding, then lets one reader walk the pairs until the bytes run out.
 * A wrong marker or encoding returns nothing, while a header cut short after the marker throws.
 */
#include "data/AMF3SharedObjectParser.h"

#include "data/AMF3Error.h"
#include "data/AMF3Reader.h"

std::optional<AMF3Document> AMF3SharedObjectParser::parse(std::span<const std::uint8_t> bytes, std::string& problem) {
    problem.clear();
    const auto headerType = [&] {
        if (bytes.size() < HEADER_TYPE_POSITION + HEADER_TYPE.size())
            return std::string_view();
        return std::string_view(reinterpret_cast<const char*>(bytes.data() + HEADER_TYPE_POSITION),
                                HEADER_TYPE.size());
    }();
    if (headerType != HEADER_TYPE) {
        problem = "Invalid Shared Object File!";
        return std::nullopt;
    }
    if (bytes.size() <= HEADER_LENGTH)
        throw AMF3Error("the file ends before the object's name");
    // Bytes from 0x80 up turn negative here (0xFF is -1) and are refused before the cast to size_t
    // could make a huge offset.
    const int nameLength = static_cast<std::int8_t>(bytes[HEADER_LENGTH]);
    if (nameLength < 0)
        throw AMF3Error("the object's name has a length of " + std::to_string(nameLength));
    // A 5-byte name gives 17 + 1 + 5 + 3 = 26.
    const std::size_t encodingAt = HEADER_LENGTH + 1 + static_cast<std::size_t>(nameLength) + 3;
    if (bytes.size() <= encodingAt)
        throw AMF3Error("the file ends before its encoding");
    if (static_cast<std::int8_t>(bytes[encodingAt]) != ENCODING) {
        problem = "AMF3 Encoding Error!";
        return std::nullopt;
    }

    AMF3Document document;
    AMF3Reader reader(bytes.subspan(encodingAt + 1), document);
    while (!reader.atEnd()) {
        AMF3Document::Member pair;
        pair.name = reader.readString();
        pair.value = reader.readValue();
        // Only this copy is retagged; arrays nested inside it stay Array, which the importer
        // expects of a slot's "molecules".
        if (pair.value.type == AMF3Value::Type::Array)
            pair.value.type = AMF3Value::Type::List;
        document.data_.push_back(pair);
        ++document.valueCount_;
        // Stops at the end, so a missing last padding byte is no error.
        reader.skip(1); // padding
    }
    return document;
}
