#pragma once

// A small AMF3 writer for test fixtures: shared-object files as the older
// version of the game wrote them, and broken ones. Values are written in
// order as the calls come; containers are opened and closed by hand, so a
// test can also write what no real writer would (wrong counts, references
// past a table, values cut short).

#include <bit>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace amf3test {

class AMF3Writer {
public:
    std::vector<std::uint8_t> bytes;

    AMF3Writer& byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    AMF3Writer& raw(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // The format's variable-length 29-bit integer; larger values are cut.
    AMF3Writer& u29(std::uint32_t v) {
        v &= 0x1FFFFFFF;
        if (v < 0x80) return byte(static_cast<std::uint8_t>(v));
        if (v < 0x4000) return byte(static_cast<std::uint8_t>(v >> 7 | 0x80)).byte(v & 0x7F);
        if (v < 0x200000)
            return byte(static_cast<std::uint8_t>(v >> 14 | 0x80)).byte((v >> 7 & 0x7F) | 0x80).byte(v & 0x7F);
        return byte(static_cast<std::uint8_t>(v >> 22 | 0x80))
            .byte((v >> 15 & 0x7F) | 0x80)
            .byte((v >> 8 & 0x7F) | 0x80)
            .byte(v & 0xFF);
    }
    AMF3Writer& float64(double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        for (int i = 7; i >= 0; --i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }

    // A string without a type marker; a string written before is written
    // as a reference to it, as a real writer does.
    AMF3Writer& string(std::string_view s) {
        if (s.empty()) return byte(0x01);
        auto it = strings_.find(s);
        if (it != strings_.end()) return u29(it->second << 1);
        strings_.emplace(std::string(s), static_cast<std::uint32_t>(strings_.size()));
        return u29(static_cast<std::uint32_t>(s.size()) << 1 | 1).raw(s);
    }
    // The key of a pair, or a member name: the same thing.
    AMF3Writer& key(std::string_view s) { return string(s); }

    AMF3Writer& undefined() { return byte(0x00); }
    AMF3Writer& null() { return byte(0x01); }
    AMF3Writer& boolean(bool b) { return byte(b ? 0x03 : 0x02); }
    AMF3Writer& integer(std::int32_t i) { return byte(0x04).u29(static_cast<std::uint32_t>(i)); }
    AMF3Writer& number(double d) { return byte(0x05).float64(d); }
    AMF3Writer& text(std::string_view s) { return byte(0x06).string(s); }
    AMF3Writer& date(double ms) {
        objects_++;
        return byte(0x08).u29(1).float64(ms);
    }
    AMF3Writer& byteArray(std::string_view b) {
        objects_++;
        return byte(0x0C).u29(static_cast<std::uint32_t>(b.size()) << 1 | 1).raw(b);
    }
    AMF3Writer& xml(std::string_view b) {
        objects_++;
        return byte(0x0B).u29(static_cast<std::uint32_t>(b.size()) << 1 | 1).raw(b);
    }

    // An array: named members (key, value) follow, then endNamed(), then
    // `dense` values.
    AMF3Writer& array(std::uint32_t dense) {
        objects_++;
        return byte(0x09).u29(dense << 1 | 1);
    }
    AMF3Writer& endNamed() { return byte(0x01); }
    // An anonymous object: members (key, value) follow, then end(). As a
    // real writer does, only the first one writes its traits; the others
    // refer to them.
    AMF3Writer& object() {
        objects_++;
        if (anonymousTraits_ >= 0) return byte(0x0A).u29(static_cast<std::uint32_t>(anonymousTraits_) << 2 | 0x01);
        anonymousTraits_ = static_cast<int>(traits_++);
        return byte(0x0A).u29(0x0B).string("");
    }
    AMF3Writer& end() { return byte(0x01); }
    // A typed object with sealed members: their values follow in order,
    // then (when dynamic) members and end().
    AMF3Writer& typedObject(std::string_view className, const std::vector<std::string>& sealed, bool dynamic) {
        objects_++;
        traits_++;
        byte(0x0A).u29(static_cast<std::uint32_t>(sealed.size()) << 4 | (dynamic ? 0x08 : 0) | 0x03);
        string(className);
        for (const std::string& name : sealed) string(name);
        return *this;
    }
    // An object of the traits written `index`-th: its values follow.
    AMF3Writer& objectOfTraits(std::uint32_t index) {
        objects_++;
        return byte(0x0A).u29(index << 2 | 0x01);
    }
    // The object (array, date...) written `index`-th, by reference.
    AMF3Writer& objectRef(std::uint32_t index) { return byte(0x0A).u29(index << 1); }
    AMF3Writer& arrayRef(std::uint32_t index) { return byte(0x09).u29(index << 1); }
    AMF3Writer& vectorInt(const std::vector<std::int32_t>& items) {
        objects_++;
        byte(0x0D).u29(static_cast<std::uint32_t>(items.size()) << 1 | 1).byte(0);
        for (std::int32_t i : items)
            for (int k = 3; k >= 0; --k) byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(i) >> (8 * k)));
        return *this;
    }
    AMF3Writer& vectorDouble(const std::vector<double>& items) {
        objects_++;
        byte(0x0F).u29(static_cast<std::uint32_t>(items.size()) << 1 | 1).byte(0);
        for (double d : items) float64(d);
        return *this;
    }
    // A dictionary: `count` pairs of values (key, value) follow.
    AMF3Writer& dictionary(std::uint32_t count) {
        objects_++;
        return byte(0x11).u29(count << 1 | 1).byte(0);
    }

    // The padding byte after each pair of a shared-object file.
    AMF3Writer& pad() { return byte(0x00); }

    // Objects and traits written so far: the index the next one will have.
    std::uint32_t objectsWritten() const { return objects_; }

private:
    std::map<std::string, std::uint32_t, std::less<>> strings_;
    std::uint32_t objects_ = 0;
    std::uint32_t traits_ = 0;
    int anonymousTraits_ = -1;
};

// A whole shared-object file around a body of pairs.
inline std::vector<std::uint8_t> solFile(const std::vector<std::uint8_t>& body, std::string_view name = "quorvane",
                                         std::uint8_t encoding = 3) {
    std::vector<std::uint8_t> file = {0x00, 0xBF};
    const std::uint32_t length = static_cast<std::uint32_t>(4 + 6 + 2 + name.size() + 4 + body.size());
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    for (char c : std::string_view("TCSO")) file.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : {0, 4, 0, 0, 0, 0}) file.push_back(b);
    file.push_back(static_cast<std::uint8_t>(name.size() >> 8));
    file.push_back(static_cast<std::uint8_t>(name.size()));
    file.insert(file.end(), name.begin(), name.end());
    for (std::uint8_t b : {0, 0, 0}) file.push_back(b);
    file.push_back(encoding);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// An older save as the older version wrote it: settings, recent molecules,
// and two slots, the second sharing a completion map with the first.
inline std::vector<std::uint8_t> olderSave() {
    AMF3Writer w;
    w.key("muteMusic").boolean(true).pad();
    w.key("windowed").boolean(true).pad();
    w.key("windowSize").object();
    w.key("x").integer(40).key("y").integer(30).key("width").integer(1000).key("height").integer(700).end().pad();
    w.key("activeSaveFile").integer(1).pad();
    w.key("lastCompletedMolecules").array(2).endNamed().text("Water").text("Unobtainium").pad();
    w.key("saveFiles").array(2).endNamed();
    w.object();
    w.key("levelx").integer(3).key("levely").number(4.5).key("unlockall").boolean(true);
    w.key("uid").integer(1234);
    const std::uint32_t marks = w.objectsWritten();
    w.key("completed").object().key("aaaa").boolean(true).key("bbbb").integer(1).key("cccc").boolean(false).end();
    w.key("hydrogen").object().key("aaaa").boolean(true).end();
    w.key("molecules").array(2).endNamed().text("Water").text("Unobtainium");
    w.key("hasUsedUndo").boolean(true);
    w.end();
    w.object(); // no levelx or levely: they come over as 0
    w.key("completed").objectRef(marks).key("uid").text("player-2").end();
    w.pad();
    return solFile(w.bytes);
}

// An older save that grows when it is copied: its 256 slots are one slot by
// reference, whose user id is 240 KiB long, so that a copy of each would
// make a store of 60 MiB out of a file of 240 KiB.
inline std::vector<std::uint8_t> expandingSave() {
    AMF3Writer w;
    w.key("saveFiles").array(256).endNamed();
    const std::uint32_t slot = w.objectsWritten();
    w.object().key("levelx").integer(2).key("completed").object().key("aaaa").boolean(true).end();
    w.key("uid").text(std::string(240 * 1024, 'u')).end();
    for (int i = 1; i < 256; ++i) w.objectRef(slot);
    w.pad();
    return solFile(w.bytes);
}

} // namespace amf3test
