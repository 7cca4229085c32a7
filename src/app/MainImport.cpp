/*
 * Finds the older save on disk, decodes it and merges its values into the new store's JSON.
 * importAirSO drives this: retrieveAirSO yields the document, and AirSaveImport turns it into keys
 * and values. A failure to read, decode or convert ends in a trace line and an empty or false
 * result, leaving the store's data as it was. showImportedWindow reads the settings, so it belongs
 * after the import.
 */
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/AMF3SharedObjectParser.h"
#include "data/AirSaveImport.h"
#include "shell/Language.h"
#include "platform/PlainFile.h"
#include "platform/Stage.h"
#include "shell/G.h"
#include "app/Main.h"
#include "app/QuorvanePreloader.h"
#include "shell/Settings.h"
#include "shell/Trace.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* RETRIEVE = "Main.retrieveAirSO";

// The whole file, or an exception saying why not.
std::vector<std::uint8_t> readWhole(const std::string& path) {
    std::string text, problem;
    // The problem text lacks a subject, so "it " completes the sentence that retrieveAirSO's catch
    // traces.
    if (!platform::PlainFile::read(path, text, problem, Main::AIR_SO_MAX_BYTES))
        throw std::runtime_error("it " + problem);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace

std::optional<AMF3Document> Main::retrieveAirSO() {
    const char* appData = std::getenv("APPDATA");
    // An empty APPDATA counts as unset; otherwise the search would start at the root.
    if (!appData || !*appData) {
        Trace::line(RETRIEVE, "Couldn't load old SO: APPDATA is not set");
        return std::nullopt;
    }
    // The Windows path as it stands names one file here; with '/' for each
    // '\' it names the folders the older version made. That one is tried
    // first.
    std::vector<std::string> paths;
    if (fs::path::preferred_separator == '/') {
        std::string slashed = AIR_SO_PATH;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        paths.push_back(appData + slashed);
    }
    paths.push_back(appData + AIR_SO_PATH);
    const auto found = std::find_if(paths.begin(), paths.end(), [](const std::string& p) {
        // With an error code, a failed lookup counts as not found instead of throwing outside the
        // try below.
        std::error_code ec;
        return fs::exists(p, ec);
    });
    if (found == paths.end()) {
        Trace::line(RETRIEVE, "Couldn't load old SO: no file at " + paths.front());
        return std::nullopt;
    }

    Trace::line(RETRIEVE, "Loading AIR save " + *found);
    try {
        const std::vector<std::uint8_t> bytes = readWhole(*found);
        Trace::line(RETRIEVE, "Parsing it");
        std::string problem;
        std::optional<AMF3Document> old = AMF3SharedObjectParser::parse(bytes, problem);
        // A refusal arrives here as an empty result with its reason; a throw goes to the catch.
        if (!old)
            Trace::line("AMF3SharedObjectParser.parse", problem);
        return old;
    } catch (const std::exception& e) {
        // A malformed body among them: the file is left as it is.
        Trace::line(RETRIEVE, std::string("Couldn't load old SO: ") + e.what());
        return std::nullopt;
    }
}

bool Main::importAirSO(nlohmann::json& data) {
    const std::optional<AMF3Document> old = retrieveAirSO();
    if (!old)
        return false;
    std::vector<std::string> lines;
    nlohmann::json values;
    try {
        // Converted in full before data is touched, so a throw cannot leave a half-made import.
        values = AirSaveImport::storeValues(*old, Language::getMoleculeID, lines);
    } catch (const std::exception& e) {
        Trace::line("Main.initSO", std::string("Couldn't load old SO: ") + e.what());
        return false;
    }
    for (const std::string& line : lines)
        Trace::line("Main.initSO", line);
    // Imported keys replace equal ones and the rest stay: {a:1, b:2} with {b:3} gives {a:1, b:3}.
    for (auto it = values.begin(); it != values.end(); ++it)
        data[it.key()] = std::move(it.value());
    return true;
}

void Main::showImportedWindow() {
    platform::Stage* s = mainStage();
    if (!s || !Settings::flag("windowed"))
        return;
    s->setDisplayState("normal");
    // Where the older version's window was, fitted to this display.
    QuorvanePreloader::restoreWindow();
}
