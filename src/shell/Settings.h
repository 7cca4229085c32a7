#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "data/SaveData.h"

// Safe reading of the store's settings (G::so->data). A stored file can hold
// anything (an older version, a hand edit, a broken import), so every
// reader here answers with a value of the right kind: a value of the wrong
// kind reads as absent.
class Settings {
public:
    // How many save slots the save-slot screens offer.
    static constexpr int SLOT_COUNT = SaveData::SLOT_COUNT;

    // True only for a stored boolean true ("absent reads as false").
    static bool flag(const std::string& key);
    static std::optional<double> number(const std::string& key);
    static std::optional<std::string> text(const std::string& key);

    struct WindowSize {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
    };
    // "windowSize" when it is a record of four numbers.
    static std::optional<WindowSize> windowSize();

    // Brings every key whose kind this version knows to a usable value:
    // a value of the wrong kind is removed (so its default applies), a
    // number out of its range is clamped. Each change is traced. Keys it
    // does not know are left alone.
    static void normalise(nlohmann::json& data);

private:
    static const nlohmann::json* find(const std::string& key);
};
