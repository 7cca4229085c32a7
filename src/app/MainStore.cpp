#include <string>
#include <vector>

#include "data/SaveData.h"
#include "shell/Logger.h"
#include "levelselect/LevelPack.h"
#include "platform/Error.h"
#include "platform/SharedObject.h"
#include "shell/G.h"
#include "app/Main.h"
#include "shell/Settings.h"
#include "shell/Trace.h"

using nlohmann::json;

namespace {

bool absent(const json& data, const char* key) { return !data.contains(key) || data[key].is_null(); }

// The slots as the store holds them. Each slot is read field by field, so
// one damaged field costs that field only.
void loadSlots(json& data) {
    G::saveFiles.clear();
    if (absent(data, "saveFiles") || !data["saveFiles"].is_array()) {
        if (!absent(data, "saveFiles")) {
            // Not a list of slots: kept aside under its own key rather than
            // destroyed, in case the progress in it can be recovered.
            Trace::line("Main.initSO", "stored \"saveFiles\" is not a list of save slots; kept as "
                                       "\"saveFiles.unreadable\", starting with a new slot");
            data["saveFiles.unreadable"] = data["saveFiles"];
            data.erase("saveFiles");
        }
        G::saveData = std::make_shared<SaveData>();
        G::saveFiles.push_back(G::saveData);
        return;
    }
    const json& stored = data["saveFiles"];
    for (size_t i = 0; i < stored.size(); ++i) {
        std::vector<std::string> problems;
        G::saveFiles.push_back(std::make_shared<SaveData>(SaveData::fromJson(stored[i], &problems)));
        for (const std::string& problem : problems)
            Trace::line("Main.initSO", "save slot " + std::to_string(i) + ": " + problem);
    }
}

} // namespace

void Main::initSO() {
    if (!G::so)
        return;
    json& data = G::so->data;
    // A store without slots is new: the first start after the older
    // version takes over its save once. What it copies is checked below
    // like any stored value.
    const bool imported = G::saveFiles.empty() && absent(data, "saveFiles") && importAirSO(data);
    Settings::normalise(data);
    if (imported)
        showImportedWindow();
    // Loaded once; a later call (after a change of slot) works on the
    // slots in memory, which may hold changes not yet committed.
    if (G::saveFiles.empty())
        loadSlots(data);

    if (absent(data, "sfxVolume"))
        data["sfxVolume"] = 1.0;
    if (absent(data, "musicVolume"))
        data["musicVolume"] = 1.0;
    data["multipleSaveFiles"] = true;
    data["useSwipes"] = true;
    data["previewSwipes"] = true;
    if (absent(data, "activeSaveFile"))
        data["activeSaveFile"] = 0;

    // normalise() keeps the index within the slots the game offers.
    const int active = data["activeSaveFile"].get<int>();
    while (static_cast<int>(G::saveFiles.size()) <= active)
        G::saveFiles.push_back(std::make_shared<SaveData>());
    if (!G::saveFiles[static_cast<size_t>(active)])
        G::saveFiles[static_cast<size_t>(active)] = std::make_shared<SaveData>();
    G::saveData = G::saveFiles[static_cast<size_t>(active)];

    checkHydrogenLevels();
    checkChangedLevels();
    data["version"] = "E";
    G::writeSlotsToStore();
}

void Main::resetSO() {
    if (!G::saveData)
        return;
    // The bookkeeping reads the slot before it is wiped; a failed report must
    // not stop the reset.
    try {
        Logger::resetSaveFile();
    } catch (const platform::Error&) {
    }
    SaveData& slot = *G::saveData;
    slot.completed.clear();
    slot.levelx = -1;
    slot.levely = -1;
    slot.unlockall = false;
    slot.hasUsedReset = false;
    slot.hasUsedUndo = false;
    slot.hideTapRegions = false;
    slot.molecules.reset();
    slot.hydrogen.clear();
    // The map's keyboard cursor forgets where the erased progress had it.
    LevelPack::resetKeyboard();
}
