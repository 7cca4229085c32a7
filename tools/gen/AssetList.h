#pragma once

#include <string>
#include <vector>

namespace quorvane::gen {

// One row of assets.list: an asset path, its type and where it comes from.
struct AssetEntry {
    std::string path;
    std::string type;
    std::string origin;
    std::string package;  // Debian package of a copied font, else empty
};

// Reads assets.list. Throws std::runtime_error naming the file and line on
// a malformed row, so a typo stops the build instead of dropping an asset.
std::vector<AssetEntry> readAssetList(const std::string& file);

// The entries whose origin is `origin`.
std::vector<AssetEntry> entriesFrom(const std::vector<AssetEntry>& all, const std::string& origin);

// The type of an asset file by where it lives: the manifest uses it for
// files the list does not name (extra authored files).
std::string assetTypeForPath(const std::string& path);

} // namespace quorvane::gen
