#pragma once

#include <string>

// The game's name, maker and version, as the window, the store folder and
// the about list show them.
struct GameInfo {
    static inline const std::string BUILD = "1829";
    static inline const std::string COMPANY = "Quorvane";
    static inline const std::string FILE = "Quorvane";
    static inline const std::string NAME = "Quorvane";
    static inline const std::string PACKAGE_NAME = "com.quorvane";
    static inline const std::string VERSION = "2.0.2";
};
