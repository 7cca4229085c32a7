#include "data/AMF3Reader.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "data/AMF3Error.h"

using Type = AMF3Value::Type;

namespace {

// Type markers of the format.
enum Marker : std::uint8_t {
    UNDEFINED = 0x00,
    NULL_ = 0x01,
    FALSE_ = 0x02,
    TRUE_ = 0x03,
    INTEGER = 0x04,
    DOUBLE = 0x05,
    STRING = 0x06,
    XML_DOC = 0x07,
    DATE = 0x08,
    ARRAY = 0x09,
    OBJECT = 0x0A,
    XML = 0x0B,
    BYTE_ARRAY = 0x0C,
    VECTOR_INT = 0x0D,
    VECTOR_UINT = 0x0E,
    VECTOR_DOUBLE = 0x0F,
    VECTOR_OBJECT = 0x10,
    DICTIONARY = 0x11,
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at s[i], or 0 when there is
// none (a stray byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    const std::size_t left = s.size() - i;
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!continuation(at(i + k)))
            return 0;
    return length;
}

// Text as the format promises it, UTF-8. The older version's strings were
// UTF-16 inside, and a lone half of a pair cannot be written as UTF-8; such
// bytes become U+FFFD rather than costing the whole file.
std::string wellFormed(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t n = sequenceLength(raw, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(raw.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace

std::uint8_t AMF3Reader::readByte() {
    if (atEnd())
        throw AMF3Error("the data ends inside a value at byte " + std::to_string(position_));
    return bytes_[position_++];
}

std::uint32_t AMF3Reader::readU29() {
    // Seven bits from each of up to three bytes while the top bit is set,
    // then all eight bits of a fourth.
    std::uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t b = readByte();
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return value;
    }
    return (value << 8) | readByte();
}

double AMF3Reader::readDouble() {
    need(1, 8, "a number");
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | bytes_[position_++];
    return std::bit_cast<double>(bits);
}

void AMF3Reader::need(std::size_t count, std::size_t bytesEach, const char* what) const {
    if (count > bytesLeft() / bytesEach)
        throw AMF3Error(std::string(what) + " of " + std::to_string(count) + " needs more than the " +
                        std::to_string(bytesLeft()) + " bytes left at byte " + std::to_string(position_));
}

bool AMF3Reader::readInlineHeader(std::uint32_t& lengthOrCount, AMF3Value& reference) {
    const std::uint32_t header = readU29();
    if (header & 1) {
        lengthOrCount = header >> 1;
        return true;
    }
    const std::uint32_t index = header >> 1;
    if (index >= objects_.size())
        throw AMF3Error("object reference " + std::to_string(index) + " of " + std::to_string(objects_.size()) +
                        " at byte " + std::to_string(position_));
    reference = objects_[index];
    return false;
}

std::uint32_t AMF3Reader::readString() {
    const std::uint32_t header = readU29();
    if (!(header & 1)) {
        const std::uint32_t index = header >> 1;
        if (index >= strings_.size())
            throw AMF3Error("string reference " + std::to_string(index) + " of " + std::to_string(strings_.size()) +
                            " at byte " + std::to_string(position_));
        return strings_[index];
    }
    const std::uint32_t length = header >> 1;
    if (length == 0)
        return 0; // the empty string, never put in the table
    need(length, 1, "a string");
    const std::string_view raw(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    const std::uint32_t text = document_.addText(wellFormed(raw));
    strings_.push_back(text);
    return text;
}

AMF3Value AMF3Reader::newContainer(Type type) {
    AMF3Value value;
    value.type = type;
    value.index = document_.addNode(type);
    // In the table before its contents are read: they may refer back to it.
    objects_.push_back(value);
    return value;
}

AMF3Value AMF3Reader::readValue(int depth) {
    const std::size_t at = position_;
    const std::uint8_t marker = readByte();
    AMF3Value value;
    switch (marker) {
    case UNDEFINED:
    case NULL_:
        return value;
    case FALSE_:
    case TRUE_:
        value.type = Type::Boolean;
        value.boolean = marker == TRUE_;
        return value;
    case INTEGER: {
        // 29 bits, two's complement.
        const std::uint32_t u = readU29();
        value.type = Type::Number;
        value.integer = true;
        value.number = (u & 0x10000000u) ? static_cast<double>(static_cast<std::int32_t>(u) - 0x20000000)
                                         : static_cast<double>(u);
        return value;
    }
    case DOUBLE:
        value.type = Type::Number;
        value.number = readDouble();
        return value;
    case STRING:
        value.type = Type::Text;
        value.index = readString();
        return value;
    case XML_DOC:
    case XML:
        return readBlob(Type::Xml);
    case BYTE_ARRAY:
        return readBlob(Type::ByteArray);
    case DATE:
        return readDate();
    default:
        break;
    }
    if (marker > DICTIONARY)
        throw AMF3Error("unknown type marker " + std::to_string(marker) + " at byte " + std::to_string(at));
    // What is left holds other values.
    if (depth >= MAX_DEPTH)
        throw AMF3Error("values nest more than " + std::to_string(MAX_DEPTH) + " deep at byte " + std::to_string(at));
    switch (marker) {
    case ARRAY:
        return readArray(depth + 1);
    case OBJECT:
        return readObject(depth + 1);
    case DICTIONARY:
        return readDictionary(depth + 1);
    default:
        return readVector(marker, depth + 1);
    }
}

AMF3Value AMF3Reader::readBlob(Type type) {
    std::uint32_t length = 0;
    AMF3Value value;
    if (!readInlineHeader(length, value))
        return value;
    need(length, 1, "a byte array");
    value.type = type;
    value.index = document_.addText(
        std::string_view(reinterpret_cast<const char*>(bytes_.data() + position_), length));
    position_ += length;
    objects_.push_back(value);
    return value;
}

AMF3Value AMF3Reader::readDate() {
    std::uint32_t unused = 0;
    AMF3Value value;
    if (!readInlineHeader(unused, value))
        return value;
    value.type = Type::Date;
    value.number = readDouble();
    objects_.push_back(value);
    return value;
}

AMF3Value AMF3Reader::readArray(int depth) {
    std::uint32_t count = 0;
    AMF3Value array;
    if (!readInlineHeader(count, array))
        return array;
    need(count, 1, "an array");
    array = newContainer(Type::Array);
    std::vector<AMF3Document::Member> named;
    // The named part comes first and ends with an empty name.
    for (std::uint32_t name = readString(); name != 0; name = readString())
        named.push_back({name, readValue(depth)});
    need(count, 1, "an array");
    std::vector<AMF3Value> dense;
    for (std::uint32_t i = 0; i < count; ++i)
        dense.push_back(readValue(depth));
    AMF3Document::Node& node = document_.nodes_[array.index];
    document_.valueCount_ += named.size() + dense.size();
    node.members = std::move(named);
    node.dense = std::move(dense);
    return array;
}

std::size_t AMF3Reader::readTraits(std::uint32_t header) {
    if (!(header & 2)) {
        const std::uint32_t index = header >> 2;
        if (index >= traits_.size())
            throw AMF3Error("traits reference " + std::to_string(index) + " of " + std::to_string(traits_.size()) +
                            " at byte " + std::to_string(position_));
        return index;
    }
    if (header & 4) {
        // Its members are in a form only its own class knows.
        const std::string_view name = document_.texts_[readString()];
        throw AMF3Error("an object of the externalizable class \"" + std::string(name) + "\" cannot be read");
    }
    Traits traits;
    traits.dynamic = (header & 8) != 0;
    const std::uint32_t sealedCount = header >> 4;
    readString(); // the class name: a typed object is read as a plain one
    need(sealedCount, 1, "a class's member list");
    for (std::uint32_t i = 0; i < sealedCount; ++i)
        traits.sealed.push_back(readString());
    traits_.push_back(std::move(traits));
    return traits_.size() - 1;
}

AMF3Value AMF3Reader::readObject(int depth) {
    std::uint32_t header = 0;
    AMF3Value object;
    if (!readInlineHeader(header, object))
        return object;
    // readInlineHeader dropped the reference bit: put it back so the traits
    // bits sit where the format has them.
    const std::size_t traitsIndex = readTraits((header << 1) | 1);
    object = newContainer(Type::Object);
    // traits_ may grow while members are read: reach it by index.
    const std::size_t sealedCount = traits_[traitsIndex].sealed.size();
    const bool dynamic = traits_[traitsIndex].dynamic;
    need(sealedCount, 1, "an object");
    std::vector<AMF3Document::Member> members;
    for (std::size_t i = 0; i < sealedCount; ++i) {
        const std::uint32_t name = traits_[traitsIndex].sealed[i];
        members.push_back({name, readValue(depth)});
    }
    if (dynamic)
        for (std::uint32_t name = readString(); name != 0; name = readString())
            members.push_back({name, readValue(depth)});
    document_.valueCount_ += members.size();
    document_.nodes_[object.index].members = std::move(members);
    return object;
}

AMF3Value AMF3Reader::readVector(std::uint8_t marker, int depth) {
    std::uint32_t count = 0;
    AMF3Value vector;
    if (!readInlineHeader(count, vector))
        return vector;
    readByte(); // fixed length or not: nothing to the reader
    if (marker == VECTOR_OBJECT)
        readString(); // the element type's name
    const std::size_t size = marker == VECTOR_DOUBLE ? 8 : marker == VECTOR_OBJECT ? 1 : 4;
    need(count, size, "a vector");
    // A vector reads as the dense part of an array.
    vector = newContainer(Type::Array);
    std::vector<AMF3Value> items;
    for (std::uint32_t i = 0; i < count; ++i) {
        AMF3Value item;
        item.type = Type::Number;
        if (marker == VECTOR_OBJECT) {
            item = readValue(depth);
        } else if (marker == VECTOR_DOUBLE) {
            item.number = readDouble();
        } else {
            std::uint32_t bits = 0;
            for (int k = 0; k < 4; ++k)
                bits = (bits << 8) | readByte();
            item.integer = true;
            item.number = marker == VECTOR_INT ? static_cast<double>(static_cast<std::int32_t>(bits))
                                               : static_cast<double>(bits);
        }
        items.push_back(item);
    }
    document_.valueCount_ += items.size();
    document_.nodes_[vector.index].dense = std::move(items);
    return vector;
}

AMF3Value AMF3Reader::readDictionary(int depth) {
    std::uint32_t count = 0;
    AMF3Value dictionary;
    if (!readInlineHeader(count, dictionary))
        return dictionary;
    readByte(); // weak keys or not
    need(count, 2, "a dictionary");
    // Read as an object: an entry whose key is not text has no name there
    // and is left out.
    dictionary = newContainer(Type::Object);
    std::vector<AMF3Document::Member> members;
    for (std::uint32_t i = 0; i < count; ++i) {
        const AMF3Value key = readValue(depth);
        const AMF3Value value = readValue(depth);
        if (key.type == Type::Text)
            members.push_back({key.index, value});
    }
    document_.valueCount_ += members.size();
    document_.nodes_[dictionary.index].members = std::move(members);
    return dictionary;
}
