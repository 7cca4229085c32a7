#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/MapContext.h"

// One save slot: progress on the campaign map and the player's hints. The
// store keeps it as a JSON object whose members are these fields.
class SaveData {
public:
    // How many save slots the game offers.
    static constexpr int SLOT_COUNT = 4;

    // Completion marks keyed by level identity (non-zero: completed).
    CompletionMarks completed;
    // Map cell of the level button last selected; -1 after a reset.
    double levelx = 0;
    double levely = 0;
    bool unlockall = false;
    bool hasUsedReset = false;
    bool hasUsedUndo = false;
    // Molecule ids made, each once; none after a reset until the next solve.
    std::optional<std::vector<std::string>> molecules = std::vector<std::string>{};
    bool hideTapRegions = false;
    // Level identities solved with a hydrogen molecule.
    std::map<std::string, bool> hydrogen;
    // User id for statistics records.
    std::optional<std::string> uid;
    // Members of a stored slot that this version does not know, written
    // back as they came so that nothing a newer version stored is lost.
    // Null when there are none; never changed once read, so copies of a
    // slot may share them.
    std::shared_ptr<const nlohmann::json> otherFields;

    // A slot from its stored form. Each field that is missing or of the
    // wrong kind takes its new-slot value; a value that is not an object
    // gives a new slot. `problems` (when given) receives one line per
    // field that was replaced.
    static SaveData fromJson(const nlohmann::json& stored, std::vector<std::string>* problems = nullptr);
    nlohmann::json toJson() const;
};
