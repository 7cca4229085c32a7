/*
 * Registers the fonts, loads the table of translated texts and answers lookups in the chosen
 * language. A row of the table belongs to one id, and localeIndex picks the column; the rows
 * LOCALE_CODE, LOCALE_NAME and LOCALE_FONT describe the languages themselves. A change of language
 * sets localeIndex first and then calls applyToText(), which reads LOCALE_FONT through the new
 * index. Until init() has loaded the table, lookups answer the id between question marks and the
 * font getters answer a Quicksand face.
 */
#include "shell/Language.h"

#include <algorithm>

#include "shell/LanguageTable.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/SharedObject.h"
#include "shell/G.h"
#include "shell/Trace.h"


const std::vector<Language::FontFile>& Language::fontFiles() {
    static const std::vector<FontFile> files = {
        {&FONTx_modenine, "fonts/modenine.ttf"},
        {&FONTx_orbitron, "fonts/orbitron-medium.ttf"},
        {&FONTx_quicksand, "fonts/Quicksand-Bold.ttf"},
        {&FONTx_quicksand_thin, "fonts/Quicksand-Regular.ttf"},
        {&FONTx_NotoSansJP, "fonts/NotoSansJP-Light.otf"},
        {&FONTx_NotoSansKR, "fonts/NotoSansKR-Light.otf"},
        {&FONTx_NotoSansSC, "fonts/NotoSansSC-Light.otf"},
        {&FONTx_NotoSansTC, "fonts/NotoSansTC-Light.otf"},
        {&FONTx_Nunito, "fonts/Nunito-Light.ttf"},
        {&FONTx_fallback, "fonts/DejaVuSans.ttf"},
    };
    return files;
}

const std::vector<std::pair<const std::string*, double>>& Language::lineHeights() {
    // The fonts' own line boxes leave room for marks no text of ours has:
    // Quicksand 1.25 em, Noto Sans CJK 1.448 em. Tighter lines let every
    // list fit its room at any window size, in every language.
    static const std::vector<std::pair<const std::string*, double>> heights = {
        {&FONTx_quicksand, QUICKSAND_LINE},  {&FONTx_quicksand_thin, QUICKSAND_LINE},
        {&FONTx_NotoSansJP, NOTO_CJK_LINE}, {&FONTx_NotoSansKR, NOTO_CJK_LINE},
        {&FONTx_NotoSansSC, NOTO_CJK_LINE}, {&FONTx_NotoSansTC, NOTO_CJK_LINE},
    };
    return heights;
}

// Nunito is left out although a language can name it: loadFonts registers it at once, not later.
bool Language::isLanguageFace(const std::string& name) {
    for (const std::string* f : {&FONTx_NotoSansJP, &FONTx_NotoSansKR, &FONTx_NotoSansSC, &FONTx_NotoSansTC})
        if (*f == name) return true;
    return false;
}

// A failure is caught per file, so one unreadable font does not stop the rest. This may run before
// init(): applyToText() then uses "en" and the plain fallback order, and runs again when a
// language is set.
void Language::loadFonts() {
    bool any = false;
    for (const FontFile& f : fontFiles()) {
        try {
            // The large faces of single languages are read when the chosen
            // language or a text needs them, not before the first frame.
            if (isLanguageFace(*f.name))
                platform::Font::registerFontLater(*f.name, platform::Assets::path(f.path));
            else
                platform::Font::registerFont(*f.name, platform::Assets::path(f.path));
            any = true;
        } catch (const platform::Error& e) {
            Trace::line("Language.loadFonts", e.what());
        }
    }
    // One font missing leaves the others to stand in for it. With none at
    // all no text can be measured or drawn, so the game stops and says why.
    if (!any)
        throw platform::Error("The game's fonts could not be read from \"" + platform::Assets::path("fonts") +
                              "\". Please install the game again.");
    for (const auto& [font, ems] : lineHeights())
        platform::Font::setLineHeight(*font, ems);
    applyToText();
}

// Order matters, because the Noto faces share many characters but draw some of them differently,
// so the language's own face comes first. With "NotoSansKR" the list is KR, fallback, JP, SC; the
// search keeps KR from appearing twice. The TC face is listed only when it is the language's own.
std::vector<std::string> Language::fallbackFonts() {
    std::vector<std::string> fonts;
    if (strings) {
        const std::optional<std::string> own = languageFamily(getString("LOCALE_FONT"));
        if (own && *own != FONTx_Nunito) fonts.push_back(*own);
    }
    for (const std::string* f : {&FONTx_fallback, &FONTx_NotoSansJP, &FONTx_NotoSansSC, &FONTx_NotoSansKR})
        if (std::find(fonts.begin(), fonts.end(), *f) == fonts.end()) fonts.push_back(*f);
    return fonts;
}

// Depends on localeIndex, so it must follow each change of it; otherwise text keeps the previous
// language's fallback order and language code.
void Language::applyToText() {
    // The chosen language's own face is read now: nearly every text needs it.
    if (strings)
        if (const std::optional<std::string> own = languageFamily(getString("LOCALE_FONT")))
            platform::Font::loadLaterFont(*own);
    platform::Font::setFallback(fallbackFonts());
    platform::Font::setLanguage(strings ? getLanguageCode(localeIndex) : "en");
}

// The table has to be loaded before a language is set, since codes are looked up in its
// LOCALE_CODE row.
void Language::init() {
    strings.emplace();
    localeIndex = 0;
    loadTSV(platform::Assets::getText(LANGUAGE_filename));
    std::optional<std::string> stored;
    if (G::so) {
        auto it = G::so->data.find("localeCode");
        if (it != G::so->data.end() && it->is_string())
            stored = it->get<std::string>();
    }
    // A stored code the table does not know falls back to "en", which also overwrites it in the
    // store. If "en" is missing too, column 0 stays chosen.
    if (!stored || !setLanguage(*stored))
        setLanguage("en");
}

// Replaces the whole table, so pointers obtained from row() before this call no longer hold.
// localeIndex is not touched.
void Language::loadTSV(const std::string& text) {
    LanguageTable::Result table = LanguageTable::read(text);
    for (const std::string& note : table.notes)
        Trace::line("Language.loadTSV", note);
    strings = std::move(table.rows);
}

const std::vector<std::string>* Language::row(const std::string& id) {
    return strings ? strings->find(id) : nullptr;
}

std::optional<std::string> Language::cell(const std::string& id, int index) {
    const auto* texts = row(id);
    if (!texts || index < 0 || static_cast<std::size_t>(index) >= texts->size())
        return std::nullopt;
    return (*texts)[static_cast<std::size_t>(index)];
}

std::string Language::getString(const std::string& id, const std::optional<std::string>& a1,
                                const std::optional<std::string>& a2, const std::optional<std::string>& a3,
                                const std::optional<std::string>& a4) {
    const auto* texts = row(id);
    if (!texts)
        return "?" + id + "?";
    std::string text;
    // A row may have fewer texts than there are languages. With two texts and localeIndex 5, the
    // first text is used and the gap is traced. An empty cell inside the row counts as a text and
    // is returned empty.
    if (localeIndex >= 0 && static_cast<std::size_t>(localeIndex) < texts->size()) {
        text = (*texts)[static_cast<std::size_t>(localeIndex)];
    } else {
        Trace::line("Language.getString", "No localisation for string " + id + ", using default");
        if (texts->empty())
            return "?" + id + "?"; // a row holding an id and nothing else
        text = texts->front();
    }
    return LanguageTable::fill(std::move(text), {a1, a2, a3, a4});
}

bool Language::hasString(const std::string& id) { return row(id) != nullptr; }

// An unknown code changes nothing. The code is stored rather than the index, so the choice still
// holds if the table's columns are reordered.
bool Language::setLanguage(const std::string& code) {
    const int index = getLanguageID(code);
    if (index < 0)
        return false;
    localeIndex = index;
    applyToText();
    if (G::so)
        G::so->data["localeCode"] = code;
    return true;
}

// The index is not checked. One outside the table makes getString use the first column and stores
// null, which init() passes over in favour of "en".
void Language::setLanguageIndex(int index) {
    localeIndex = index;
    applyToText();
    if (!G::so)
        return;
    if (auto code = cell("LOCALE_CODE", index))
        G::so->data["localeCode"] = *code;
    else
        G::so->data["localeCode"] = nullptr;
}

// The position found in this row is the column for all other rows. The comparison is exact, case
// included.
int Language::getLanguageID(const std::string& code) {
    const auto* codes = row("LOCALE_CODE");
    if (!codes)
        return -1;
    for (std::size_t i = 0; i < codes->size(); ++i)
        if ((*codes)[i] == code)
            return static_cast<int>(i);
    return -1;
}

std::string Language::getLanguageCode(int index) { return cell("LOCALE_CODE", index).value_or(""); }

std::string Language::getLanguageName(int index) { return cell("LOCALE_NAME", index).value_or(""); }

int Language::getNumberOfLanguages() {
    const auto* codes = row("LOCALE_CODE");
    return codes ? static_cast<int>(codes->size()) : 0;
}

// Searches the English column whatever language is chosen, and goes through all rows, not just
// molecules. If several rows share the English text, the first in table order is returned. Rows
// too short to have an English text are skipped.
std::string Language::getMoleculeID(const std::string& name) {
    const int en = getLanguageID("en");
    if (en < 0 || !strings)
        return "MOLECULE_ERROR";
    for (const auto& [id, texts] : *strings)
        if (static_cast<std::size_t>(en) < texts.size() && texts[static_cast<std::size_t>(en)] == name)
            return id;
    return "MOLECULE_ERROR";
}

// Translates a table cell into a registered font name. Any other text, including the
// "?LOCALE_FONT?" of a missing row, gives nullopt, so each caller supplies its own default.
std::optional<std::string> Language::languageFamily(const std::string& text) {
    if (text == "NotoSansJP")
        return FONTx_NotoSansJP;
    if (text == "NotoSansKR")
        return FONTx_NotoSansKR;
    if (text == "NotoSansSC")
        return FONTx_NotoSansSC;
    if (text == "NotoSansTC")
        return FONTx_NotoSansTC;
    if (text == "Nunito")
        return FONTx_Nunito;
    return std::nullopt;
}

std::string Language::getFontMain(bool followLanguage) {
    if (!followLanguage || !strings)
        return FONTx_quicksand;
    return languageFamily(getString("LOCALE_FONT")).value_or(FONTx_quicksand);
}

// Differs from getFontMain only in the default: a language with its own face gets the same family
// from both.
std::string Language::getFontThin(bool followLanguage) {
    if (!followLanguage || !strings)
        return FONTx_quicksand_thin;
    return languageFamily(getString("LOCALE_FONT")).value_or(FONTx_quicksand_thin);
}

std::string Language::getFontTitle() {
    if (!strings)
        return FONTx_quicksand_thin;
    return languageFamily(getString("TITLE_FONT")).value_or(FONTx_quicksand_thin);
}

// Expects a name as the font getters return it, not the text of a table cell.
double Language::getFontScale(const std::string& font) {
    if (font == FONTx_NotoSansJP || font == FONTx_NotoSansKR || font == FONTx_NotoSansSC || font == FONTx_NotoSansTC ||
        font == FONTx_Nunito)
        return 0.8;
    return 1.0;
}

// Compares the first eight characters, which covers all four Noto faces; a shorter text simply
// does not match.
bool Language::usingNoto() { return getString("LOCALE_FONT").compare(0, 8, "NotoSans") == 0; }

bool Language::usingNunito() { return getString("LOCALE_FONT") == "Nunito"; }
