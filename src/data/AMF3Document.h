#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/AMF3Value.h"

// The decoded body of a shared-object file: its pairs in file order, and
// the text and containers their values point into. Lookups by name follow
// map rules: of two members with one name, the later one counts.
class AMF3Document {
public:
    struct Member {
        std::uint32_t name = 0; // text index
        AMF3Value value;
    };

    // The pairs of the file ("data"), in file order.
    const std::vector<Member>& data() const { return data_; }
    const AMF3Value* find(std::string_view key) const { return findIn(data_, key); }

    // The name of a member.
    std::string_view name(const Member& member) const { return texts_[member.name]; }
    // The text of a Text value; empty for every other value.
    std::string_view text(const AMF3Value& value) const;
    // The bytes of a ByteArray or Xml value; empty for every other value.
    std::string_view bytes(const AMF3Value& value) const;
    // The dense part of an Array or List; empty for every other value.
    std::span<const AMF3Value> dense(const AMF3Value& value) const;
    // The members of an Object, or the named part of an Array; empty for
    // every other value.
    std::span<const Member> members(const AMF3Value& value) const;
    const AMF3Value* member(const AMF3Value& value, std::string_view key) const {
        return findIn(members(value), key);
    }

    // Sizes, for checking that a document stays in proportion to its file:
    // every value held in a container or a pair, and every byte of text.
    std::size_t valueCount() const { return valueCount_; }
    std::size_t textBytes() const { return textBytes_; }

private:
    friend class AMF3Reader;
    friend class AMF3SharedObjectParser;

    struct Node {
        AMF3Value::Type type = AMF3Value::Type::Object;
        std::vector<AMF3Value> dense;
        std::vector<Member> members;
    };

    const AMF3Value* findIn(std::span<const Member> members, std::string_view key) const;
    std::uint32_t addText(std::string_view text);
    std::uint32_t addNode(AMF3Value::Type type);

    // Index 0 is the empty text, which the format never puts in its tables.
    std::vector<std::string> texts_{std::string()};
    std::vector<Node> nodes_;
    std::vector<Member> data_;
    std::size_t valueCount_ = 0;
    std::size_t textBytes_ = 0;
};
