/*
 * Resolves the indices held in values into views of the document's own text and containers, and
 * appends new entries for the reader. An accessor checks the value's type before using its index,
 * since the same field points into texts_ for some types and nodes_ for others.
 */
#include "data/AMF3Document.h"

using Type = AMF3Value::Type;

std::string_view AMF3Document::text(const AMF3Value& value) const {
    return value.type == Type::Text ? std::string_view(texts_[value.index]) : std::string_view();
}

std::string_view AMF3Document::bytes(const AMF3Value& value) const {
    return value.type == Type::ByteArray || value.type == Type::Xml ? std::string_view(texts_[value.index])
                                                                     : std::string_view();
}

std::span<const AMF3Value> AMF3Document::dense(const AMF3Value& value) const {
    if (value.type != Type::Array && value.type != Type::List)
        return {};
    return nodes_[value.index].dense;
}

std::span<const AMF3Document::Member> AMF3Document::members(const AMF3Value& value) const {
    if (value.type != Type::Array && value.type != Type::Object)
        return {};
    return nodes_[value.index].members;
}

const AMF3Value* AMF3Document::findIn(std::span<const Member> members, std::string_view key) const {
    // Searching from the back makes the later duplicate win.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (texts_[it->name] == key)
            return &it->value;
    return nullptr;
}

// Equal texts are stored again, not shared. Growing texts_ can move its strings, so a view taken
// earlier must not be used after this call.
std::uint32_t AMF3Document::addText(std::string_view text) {
    if (text.empty())
        return 0;
    texts_.emplace_back(text);
    textBytes_ += text.size();
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

// Returns an index because a reference into nodes_ may dangle once another node is added.
std::uint32_t AMF3Document::addNode(Type type) {
    nodes_.push_back(Node{type, {}, {}});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}
