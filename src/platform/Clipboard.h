#pragma once

#include <string>

namespace platform {

// The system clipboard, text only. Needs the window system: without an open
// application window getText gives "" and setText returns false.
class Clipboard {
public:
    static bool setText(const std::string& text);
    static std::string getText();
};

} // namespace platform
