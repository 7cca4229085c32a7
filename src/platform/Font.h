#pragma once

#include <string>
#include <vector>

namespace platform {

// Fonts that text fields can name. Text is drawn only with the font files
// registered here: they form a font configuration of the game's own, which
// never looks into the system's font folders, so a text measures and looks
// the same on every machine.
class Font {
public:
    // Makes the font file usable under `name` in TextFormat::font. Throws
    // platform::Error when the file is missing or not a font. Registering a
    // name again points it at the new file.
    static void registerFont(const std::string& name, const std::string& filePath);
    // The same for a font no text may need soon: the name counts as
    // registered at once, but the file is read only when a text names the
    // font or has a character that no font read so far draws ahead of it
    // (or on loadLaterFonts). Throws platform::Error when the file is
    // missing; one that turns out not to be a font is left out when read.
    static void registerFontLater(const std::string& name, const std::string& filePath);
    // Starts reading the fonts registered for later on a thread of their
    // own, so that a text needing them need not wait for the whole read.
    static void readLaterFontsAhead();
    // Reads every font registered for later now (taking what was read
    // ahead).
    static void loadLaterFonts();
    // Reads the one font registered for later under `name` now.
    static void loadLaterFont(const std::string& name);
    // Whether the font's file has been read (not only registered for later).
    static bool isLoaded(const std::string& name);
    // The family a TextFormat font name resolves to (the name itself when
    // it was not registered).
    static std::string familyFor(const std::string& name);
    static bool isRegistered(const std::string& name);
    // The height of a line of text in the registered font `name`, in ems
    // (0, the default: the font's own). Lines are trimmed or widened evenly
    // above and below.
    static void setLineHeight(const std::string& name, double ems);
    // The registered fonts that draw, in this order, the characters a text's
    // own font lacks (and whole texts whose font is not registered).
    static void setFallback(const std::vector<std::string>& names);
    // The language texts are shaped and broken for ("en", "ja", "zh_CN"),
    // instead of whatever the machine's locale says.
    static void setLanguage(const std::string& code);
};

} // namespace platform
