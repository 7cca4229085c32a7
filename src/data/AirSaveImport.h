#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/AMF3Document.h"

// What the first start of this version carries over from the older
// version's save file (read by AMF3SharedObjectParser): its settings, its
// recent molecules and its save slots, as store values.
//
// The older file may be damaged in any part. A value of the wrong kind
// costs only that value: a setting is left out (so its default applies), a
// slot's field keeps its new-slot value, and each such loss is one line in
// `trace`.
class AirSaveImport {
public:
    // The older version offered four slots; a file with more than this
    // many is not one of its saves.
    static constexpr std::size_t MAX_SLOTS = 256;

    // The store's "MOLECULE_" id for a molecule's English name.
    using MoleculeID = std::function<std::string(const std::string& name)>;

    // The store keys the import sets, with their values: "useSwipes",
    // "previewSwipes", "activeSaveFile", "windowed", "windowSize" and
    // "multipleSaveFiles" when the older file has them; "sfxVolume",
    // "musicVolume", "savedUndoStack" (null), "logQueue" and "saveFiles"
    // always; "lastCompletedMolecules" when the older file has that key.
    // Throws AMF3Error for a file that is no save of the older version:
    // more than MAX_SLOTS slots, or slots that share lists by reference so
    // often that their copies would dwarf the file.
    static nlohmann::json storeValues(const AMF3Document& old, const MoleculeID& moleculeID,
                                      std::vector<std::string>& trace);

    // A value as ActionScript's String() gives it, for the older file's
    // texts that may hold numbers.
    static std::string asText(const AMF3Document& old, const AMF3Value& value);
};
