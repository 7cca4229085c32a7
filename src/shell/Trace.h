#pragma once

#include <iostream>
#include <string_view>

// Diagnostic lines on standard error, tagged with the class and operation
// they come from ("Main.onResize: ..."), so a player's log tells where a
// refused input or an unusual event was met.
struct Trace {
    static void line(std::string_view where, std::string_view text) {
        std::cerr << where << ": " << text << std::endl;
    }
};
