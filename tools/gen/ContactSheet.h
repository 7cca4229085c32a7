#pragma once

#include <string>

namespace quorvane::gen {

// Lays every PNG under `assetDir`/images side by side, each on a light and a
// dark ground with its path beneath, so the whole set can be checked by eye.
void writeContactSheet(const std::string& assetDir, const std::string& outFile);

} // namespace quorvane::gen
