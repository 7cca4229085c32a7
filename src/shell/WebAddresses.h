#pragma once

#include <string_view>

// The game's addresses on the web, named once for every screen that shows
// or copies one. They all end with a slash, so a page name can follow.
struct WebAddresses {
    // The game's own web site: the product page. The host sits under the
    // reserved ".invalid" name until the game has a real home.
    static constexpr std::string_view PRODUCT_URL = "https://quorvane.invalid/";
    // What precedes "editor.php?level=" in a shared level link.
    static constexpr std::string_view SHARE_URL_PREFIX = PRODUCT_URL;

    // An address as a caption shows it: "www." and the host, without the
    // scheme and the closing slash.
    static constexpr std::string_view hostOf(std::string_view url) {
        if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
        if (!url.empty() && url.back() == '/') url.remove_suffix(1);
        return url;
    }
};
