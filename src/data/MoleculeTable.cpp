/*
 * Cuts the text into lines and tabbed fields, then builds each picture separately, so an
 * unreadable one costs only its own line.
 */
#include "data/MoleculeTable.h"

#include "data/LevelStringError.h"
#include "data/LevelText.h"

MoleculeTable MoleculeTable::parse(std::string_view text) {
    MoleculeTable table;
    const std::vector<std::string> lines = LevelText::split(LevelText::unifyLineEnds(text), "\n");
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> fields = LevelText::split(lines[n], "\t");
        if (fields.size() < 2) {
            continue;
        }
        try {
            // Built first because it may throw, before either table is touched.
            LevelData level(fields[1]);
            table.molecules.set(fields[0], std::move(level));
            table.keys.push_back(fields[0]);
        } catch (const LevelStringError& error) {
            // Skipped lines count too, so the number matches the file.
            table.refused.push_back("line " + std::to_string(n + 1) + ": " + error.what());
        }
    }
    return table;
}
