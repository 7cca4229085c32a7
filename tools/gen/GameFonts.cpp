#include "GameFonts.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace quorvane::gen {

void useGameFonts(const std::string& fontDir) {
    // An empty configuration: no configuration files, so no system folders.
    FcConfig* config = FcConfigCreate();
    if (!config || !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(fontDir.c_str())))
        throw std::runtime_error("cannot read the fonts in " + fontDir);
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
    if (!fonts || fonts->nfont == 0) throw std::runtime_error("no fonts in " + fontDir);
    // Cairo's toy font API resolves families through the current configuration.
    if (!FcConfigSetCurrent(config)) throw std::runtime_error("cannot use the fonts in " + fontDir);
    FcConfigDestroy(config); // the current configuration keeps its own reference
}

} // namespace quorvane::gen
