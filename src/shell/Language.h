#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/OrderedMap.h"

// Every text the player reads, in the chosen language, and the fonts to
// draw it in. The table "text/language.txt" has one row per string id and
// one column per language; the rows LOCALE_CODE, LOCALE_NAME, LOCALE_FONT
// and TITLE_FONT describe the languages themselves. The choice is kept in
// the store under "localeCode". A static class.
class Language {
public:
    static inline const std::string LANGUAGE_filename = "text/language.txt";

    // Row texts by string id, one per language column, in file order.
    // Absent until init().
    static inline std::optional<OrderedMap<std::string, std::vector<std::string>>> strings;
    static inline int localeIndex = 0;

    // The font files, each registered under the name its role is known by;
    // that name is what text fields are given.
    static inline const std::string FONTx_modenine = "ModeNine";
    static inline const std::string FONTx_orbitron = "Orbitron Medium";
    static inline const std::string FONTx_quicksand = "Quicksand Bold";
    static inline const std::string FONTx_quicksand_thin = "Quicksand Regular";
    static inline const std::string FONTx_NotoSansJP = "Noto Sans JP Light";
    static inline const std::string FONTx_NotoSansKR = "Noto Sans KR Light";
    static inline const std::string FONTx_NotoSansSC = "Noto Sans SC Light";
    static inline const std::string FONTx_NotoSansTC = "Noto Sans TC Light";
    static inline const std::string FONTx_Nunito = "Nunito Light";
    // Draws what a text's own font lacks: arrows, subscripts, signs.
    static inline const std::string FONTx_fallback = "Fallback Sans";

    // Line heights, in ems, the game sets its fonts with.
    static constexpr double QUICKSAND_LINE = 1.04;
    static constexpr double NOTO_CJK_LINE = 1.28;
    static const std::vector<std::pair<const std::string*, double>>& lineHeights();

    struct FontFile {
        const std::string* name;
        const char* path;
    };
    static const std::vector<FontFile>& fontFiles();

    // Registers the fonts with the platform; they are the only fonts text
    // is drawn with. A font that cannot be loaded is traced and skipped: its
    // texts then fall back to the fallback fonts.
    static void loadFonts();
    // Whether the font is the face of some languages' own script (read
    // only once a text or the chosen language needs it).
    static bool isLanguageFace(const std::string& name);
    // The fonts, in order, that draw the characters a text's own font lacks
    // in the current language: its own CJK font first when it has one.
    static std::vector<std::string> fallbackFonts();

    // Reads the table and restores the stored language ("en" when the
    // stored one is missing or unknown). Throws platform::Error when the
    // table file is missing.
    static void init();
    // Replaces the table with the one in `text` (the file's format).
    static void loadTSV(const std::string& text);

    // The text of `id` in the current language, each given argument put in
    // place of its "$1".."$4". An unknown id gives "?id?"; a language the
    // row has no cell for gives the first language's text, with a trace.
    static std::string getString(const std::string& id, const std::optional<std::string>& a1 = std::nullopt,
                                 const std::optional<std::string>& a2 = std::nullopt,
                                 const std::optional<std::string>& a3 = std::nullopt,
                                 const std::optional<std::string>& a4 = std::nullopt);
    static bool hasString(const std::string& id);

    // Makes the language with that LOCALE_CODE current and stores the code;
    // false (and nothing changes) for a code the table lacks.
    static bool setLanguage(const std::string& code);
    // Makes the column current as it is, and stores its code (null when the
    // column has none).
    static void setLanguageIndex(int index);
    static int getLanguageIndex() { return localeIndex; }
    // -1 for a code the table lacks.
    static int getLanguageID(const std::string& code);
    // Empty outside the table.
    static std::string getLanguageCode(int index);
    static std::string getLanguageName(int index);
    static int getNumberOfLanguages();
    // The string id whose English text is `name`; "MOLECULE_ERROR" if none.
    static std::string getMoleculeID(const std::string& name);

    // Fonts of the current language (or the default ones when
    // followLanguage is false or before init).
    static std::string getFontMain(bool followLanguage = true);
    static std::string getFontThin(bool followLanguage = true);
    static std::string getFontTitle();
    static double getFontScale(const std::string& font);
    static bool usingNoto();
    static bool usingNunito();
    static std::string getFontJP() { return FONTx_NotoSansJP; }
    static std::string getFontDebugModenine() { return FONTx_modenine; }
    static std::string getFontDebugOrbitron() { return FONTx_orbitron; }

private:
    static const std::vector<std::string>* row(const std::string& id);
    static std::optional<std::string> cell(const std::string& id, int index);
    // The font family a LOCALE_FONT or TITLE_FONT text names, if it is one
    // of the language families.
    static std::optional<std::string> languageFamily(const std::string& text);
    // Tells the text layer the current language and its fallback fonts.
    static void applyToText();
};
