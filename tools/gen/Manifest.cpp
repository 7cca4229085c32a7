// Writes the asset manifest: every asset path with its type and size.
//   quorvane-manifest ASSET_DIR PATHS_FILE OUT
// PATHS_FILE holds one asset path per line (the listed assets and every
// authored file); a path that does not exist fails the build.
#include "AssetList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: quorvane-manifest ASSET_DIR PATHS_FILE OUT\n";
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::cerr << "quorvane-manifest: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) paths.push_back(line);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    nlohmann::json assets = nlohmann::json::array();
    for (const auto& p : paths) {
        std::error_code ec;
        const auto size = fs::file_size(fs::path(argv[1]) / p, ec);
        if (ec) {
            std::cerr << "quorvane-manifest: missing asset " << p << "\n";
            return 1;
        }
        assets.push_back({{"path", p}, {"type", quorvane::gen::assetTypeForPath(p)}, {"size", size}});
    }
    const nlohmann::json manifest = {{"name", "default"}, {"assets", assets}};
    const fs::path out(argv[3]);
    fs::create_directories(out.parent_path());
    std::ofstream file(out, std::ios::trunc);
    file << manifest.dump(1) << "\n";
    if (!file) {
        std::cerr << "quorvane-manifest: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
