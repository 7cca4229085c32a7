// The older version's save file is whatever lies under APPDATA: cut short by
// a crash, damaged on disk, or not a save at all. Reading it must either
// refuse it with an AMF3Error or a reason, or give a document no larger than
// the file; and whatever the import then makes of the document must be
// store values that can be written and read back as they are, and that take
// no more room than a save.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/AMF3Error.h"
#include "data/AMF3SharedObjectParser.h"
#include "data/AirSaveImport.h"
#include "data/SaveData.h"

namespace {

constexpr std::size_t kMaxStoreBytes = 64 * 1024;

// Every container reachable from the pairs, each once (values may refer to
// themselves); asks each value for everything the document offers.
void walk(const AMF3Document& doc) {
    std::unordered_set<std::uint32_t> seen;
    std::vector<AMF3Value> todo;
    for (const AMF3Document::Member& pair : doc.data()) {
        (void)doc.name(pair);
        todo.push_back(pair.value);
    }
    while (!todo.empty()) {
        const AMF3Value v = todo.back();
        todo.pop_back();
        (void)doc.text(v);
        (void)doc.bytes(v);
        const bool container =
            v.type == AMF3Value::Type::Array || v.type == AMF3Value::Type::List || v.type == AMF3Value::Type::Object;
        if (!container || !seen.insert(v.index).second)
            continue;
        for (const AMF3Value& item : doc.dense(v))
            todo.push_back(item);
        for (const AMF3Document::Member& m : doc.members(v)) {
            (void)doc.name(m);
            (void)doc.member(v, doc.name(m));
            todo.push_back(m.value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string problem;
    std::optional<AMF3Document> doc;
    try {
        doc = AMF3SharedObjectParser::parse(bytes, problem);
    } catch (const AMF3Error&) {
        return 0;
    }
    if (!doc) {
        if (problem.empty())
            __builtin_trap();
        return 0;
    }
    // In proportion to the file: a value takes at least a byte, and text
    // at most triples (each stray byte becomes U+FFFD).
    if (doc->valueCount() > size || doc->textBytes() > 3 * size)
        __builtin_trap();
    walk(*doc);

    std::vector<std::string> trace;
    const nlohmann::json values = AirSaveImport::storeValues(
        *doc, [](const std::string& name) { return name == "Water" ? "MOLECULE_WATER" : "MOLECULE_ERROR"; }, trace);
    // Throws (and so fails) on text that is not UTF-8.
    const std::string written = values.dump();
    if (nlohmann::json::parse(written) != values)
        __builtin_trap();
    // However the file repeats itself, the store stays the size of a save,
    // also written the way the store writes itself.
    if (written.size() >= kMaxStoreBytes || values.dump(1, '\t').size() >= kMaxStoreBytes)
        __builtin_trap();
    if (values.at("saveFiles").size() > SaveData::SLOT_COUNT)
        __builtin_trap();
    // The slots read back exactly as the import made them.
    for (const nlohmann::json& slot : values.at("saveFiles")) {
        std::vector<std::string> problems;
        if (SaveData::fromJson(slot, &problems).toJson() != slot || !problems.empty())
            __builtin_trap();
    }
    return 0;
}
