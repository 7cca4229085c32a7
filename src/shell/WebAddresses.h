#pragma once

#include <string_view>

// The game's addresses on the web, named once for every screen that shows
// or copies one. They all end with a slash, so a page name can follow.
struct WebAddresses {
    // The game's own web site: the product page.
    static constexpr std::string_view PRODUCT_URL = "https://quorvane.invalid/";
    // What precedes "editor.php?level=" in a shared level link.
    static constexpr std::string_view SHARE_URL_PREFIX = PRODUCT_URL;
};
