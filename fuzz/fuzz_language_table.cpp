// The language table is a text file anyone can edit (a translator, a mod):
// reading any text must give a table, never a crash, and the table must
// keep its promises: ids without line breaks or tabs, no "|" left in a
// text, and placeholders filled without running away.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/LanguageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const LanguageTable::Result table = LanguageTable::read(text);
    for (const auto& [id, texts] : table.rows) {
        if (id.empty() || id.find_first_of("\r\n\t") != std::string::npos)
            __builtin_trap();
        for (const std::string& t : texts) {
            if (t.find_first_of("|\r\t") != std::string::npos)
                __builtin_trap();
            // Arguments that hold placeholders themselves: "$1" grows to
            // "<[$3]>" through the second one, "$2" to "[$3]", "$3" stays and
            // "$4" becomes a "$1" that is not filled again; nothing grows
            // beyond three times its size.
            const std::array<std::optional<std::string>, 4> arguments = {"<$2>", "[$3]", std::nullopt, "$1"};
            const std::string filled = LanguageTable::fill(t, arguments);
            if (filled.size() > 3 * t.size())
                __builtin_trap();
        }
    }
    return 0;
}
