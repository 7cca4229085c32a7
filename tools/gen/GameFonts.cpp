#include "GameFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quorvane::gen {

void useGameFonts(const std::string& fontDir) {
    // An empty configuration: no configuration files, so no system folders.
    FcConfig* config = FcConfigCreate();
    if (!config) throw std::runtime_error("cannot set up fontconfig");
    // File by file, as the game registers them: adding the whole folder
    // would have fontconfig write a cache of it, and this configuration
    // names no cache folder (nor should a build write one).
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fontDir, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    if (error) throw std::runtime_error("cannot read the fonts in " + fontDir);
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())))
            throw std::runtime_error("cannot read the font " + file.string());
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0) throw std::runtime_error("no fonts in " + fontDir);
    // Cairo's toy font API resolves families through the current configuration.
    if (!FcConfigSetCurrent(config)) throw std::runtime_error("cannot use the fonts in " + fontDir);
    FcConfigDestroy(config); // the current configuration keeps its own reference
}

} // namespace quorvane::gen
