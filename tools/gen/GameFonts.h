#pragma once

#include <string>

namespace quorvane::gen {

// Makes the font files in `fontDir` (the game's fonts, as the build copies
// them) the only fonts the pictures' text can use, as the game does: the
// system's font folders and rules are never read. Throws
// std::runtime_error when the folder holds no font.
void useGameFonts(const std::string& fontDir);

} // namespace quorvane::gen
