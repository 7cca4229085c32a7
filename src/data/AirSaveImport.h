#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/AMF3Document.h"

// What the first start of this version carries over from the older
// version's save file (read by AMF3SharedObjectParser): its settings, its
// recent molecules and its save slots, as store values.
//
// The older file may be damaged in any part. A value of the wrong kind
// costs only that value: a setting is left out (so its default applies), a
// slot's field keeps its new-slot value, and each such loss is one line in
// `trace`. It may also be made to look far larger than any save: lists
// shared by reference from many slots, endless slots, texts of any length.
// The import takes no more than a save can hold (the slots the game offers,
// texts of a sensible length, MAX_IMPORT_BYTES of them in all) and traces
// what it leaves out.
class AirSaveImport {
public:
    // Every text the older version stored is short: a level identity is 32
    // hex digits, a user id an identifier, a molecule name a few words, a
    // setting a word. A longer one is not carried over.
    static constexpr std::size_t MAX_TEXT_LENGTH = 64;
    // The room the imported texts may take in the store file. A save with
    // every level and molecule of four slots needs about two thirds of it;
    // with the rest of the store the import stays under 64 KiB.
    static constexpr std::size_t MAX_IMPORT_BYTES = 56 * 1024;

    // The store's "MOLECULE_" id for a molecule's English name.
    using MoleculeID = std::function<std::string(const std::string& name)>;

    // The store keys the import sets, with their values: "useSwipes",
    // "previewSwipes", "activeSaveFile", "windowed", "windowSize" and
    // "multipleSaveFiles" when the older file has them; "sfxVolume",
    // "musicVolume", "savedUndoStack" (null), "logQueue" and "saveFiles"
    // (at most SaveData::SLOT_COUNT slots) always; "lastCompletedMolecules"
    // when the older file has that key.
    static nlohmann::json storeValues(const AMF3Document& old, const MoleculeID& moleculeID,
                                      std::vector<std::string>& trace);

    // A value as ActionScript's String() gives it, for the older file's
    // texts that may hold numbers.
    static std::string asText(const AMF3Document& old, const AMF3Value& value);
};
