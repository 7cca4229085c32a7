#pragma once

#include <string_view>

// The game's own web address, shown under "Available now:" at a trade show.
// The host sits under the reserved ".invalid" name until the game has a
// real home.
constexpr std::string_view PRODUCT_URL = "www.quorvane.invalid";
