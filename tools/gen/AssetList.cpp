/*
 * Turns the rows of an asset list into AssetEntry values and answers two questions about assets:
 * which entries share an origin, and what type a path implies. readAssetList does all the
 * checking, so entriesFrom can filter its result by plain string comparison. assetTypeForPath
 * never consults the list and may answer "binary", a type that a listed row is not allowed to
 * have.
 */
#include "AssetList.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace quorvane::gen {

namespace {

const std::set<std::string> kTypes = {"image", "sound", "music", "font", "text"};

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::vector<AssetEntry> readAssetList(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read asset list " + file);
    std::vector<AssetEntry> entries;
    std::set<std::string> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto hash = line.find('#');
        // A '#' starts a comment only at the start of a row; font origins
        // use it for the face index.
        const auto first = line.find_first_not_of(" \t\r");
        // With "  # note" both positions are 2 and the row is skipped; in "a.ttc font x#1" the '#'
        // comes later and stays part of the origin. Counting '\r' as blank lets empty rows with
        // Windows line ends pass too.
        if (first == std::string::npos || (hash != std::string::npos && hash == first)) continue;
        std::istringstream cells(line);
        AssetEntry e;
        // Extraction that runs out of cells leaves the remaining strings empty, so testing origin
        // alone also catches a missing path or type. An empty package is accepted.
        cells >> e.path >> e.type >> e.origin >> e.package;
        const auto where = file + ":" + std::to_string(number);
        if (e.origin.empty()) throw std::runtime_error(where + ": expected path, type and origin");
        if (!kTypes.count(e.type)) throw std::runtime_error(where + ": unknown type " + e.type);
        // front() needs a non-empty path, which the origin check above has already ensured.
        if (e.path.front() == '/' || e.path.find("..") != std::string::npos)
            throw std::runtime_error(where + ": path must stay inside the asset folder");
        if (!seen.insert(e.path).second) throw std::runtime_error(where + ": " + e.path + " listed twice");
        entries.push_back(e);
    }
    return entries;
}

std::vector<AssetEntry> entriesFrom(const std::vector<AssetEntry>& all, const std::string& origin) {
    std::vector<AssetEntry> out;
    for (const auto& e : all)
        if (e.origin == origin) out.push_back(e);
    return out;
}

std::string assetTypeForPath(const std::string& path) {
    // An images/ file with another extension matches no later prefix and ends up as "binary".
    if (startsWith(path, "images/") && endsWith(path, ".png")) return "image";
    if (startsWith(path, "audio/sounds/")) return "sound";
    if (startsWith(path, "audio/music/")) return "music";
    if (startsWith(path, "fonts/")) return "font";
    if (startsWith(path, "levels/") || startsWith(path, "text/")) return "text";
    return "binary";
}

} // namespace quorvane::gen
