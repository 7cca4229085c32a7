#pragma once

#include <string>

namespace platform {

// Fonts that text fields can name.
class Font {
public:
    // Makes the font file usable under `name` in TextFormat::font. Throws
    // platform::Error when the file is missing or not a font. Registering a
    // name again points it at the new file.
    static void registerFont(const std::string& name, const std::string& filePath);
    // The family a TextFormat font name resolves to (the name itself when
    // it was not registered, for fonts installed on the system).
    static std::string familyFor(const std::string& name);
    static bool isRegistered(const std::string& name);
};

} // namespace platform
