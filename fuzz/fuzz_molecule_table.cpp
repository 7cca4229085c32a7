// The molecule table is read from a text file the player can edit; any text
// must give a table whose every listed key has a picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/MoleculeTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MoleculeTable table =
        MoleculeTable::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& key : table.keys) {
        const LevelData* level = table.find(key);
        if (!level || !level->tiles) {
            __builtin_trap();
        }
        (void)level->toString();
    }
    return 0;
}
