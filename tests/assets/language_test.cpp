// Checks the shipped language table and science catalogue as data: a missing
// cell, a lost placeholder or a molecule without a name row only shows up in
// the game as "?ID?" or a wrong text, so they are caught here instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/utils/Key.h"
#include "support/TestFiles.h"
#include "support/TestText.h"

#ifndef QUORVANE_SOURCE_DIR
// Fallback for builds that don't pass the source directory: the scan for ids below then looks for
// "src" under the directory the test is started in.
#define QUORVANE_SOURCE_DIR "."
#endif

namespace {

using testsupport::countOf;
using testsupport::sourceFile;

// CR LF, then lone CR, become LF, as the game's readers do.
std::vector<std::string> lines(const std::string& text) {
    // Line ends are unified first so that both text files split the same way whatever they were
    // saved with: "a\r\nb\rc" becomes "a\nb\nc", three lines.
    std::string unified;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            unified += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                // Steps over the LF of a CR LF pair. Without this each such line would be followed
                // by an empty one, and every line of the science catalogue would become an entry
                // of its own.
                ++i;
            }
        } else {
            unified += text[i];
        }
    }
    std::vector<std::string> out;
    std::string line;
    std::istringstream stream(unified);
    // A newline at the end of the text adds no empty last line, since getline stops there.
    while (std::getline(stream, line)) {
        out.push_back(line);
    }
    return out;
}

// Keeps empty pieces, so a missing cell still holds its column: "a..b" split at '.' gives "a", ""
// and "b". Empty text gives one empty piece, so callers can read the first element unchecked.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type at = text.find(separator, start);
        // On the last piece `at` is npos, and npos - start is still more than what is left, so
        // substr takes everything to the end.
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return out;
        }
        start = at + 1;
    }
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of nothing but spaces and tabs comes back empty; scienceEntries relies on this to
    // recognise blank lines.
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size is compared first because the subtraction is unsigned and would wrap for a tail
    // longer than the text. An empty tail matches any text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Row {
    std::string id;
    std::vector<std::string> cells;  // one per language, in column order
};

// Holds the rows twice: the list lets the tests see repeated ids, while the map serves lookups and
// keeps the last row of a repeated id.
struct Table {
    std::vector<Row> rows;  // file order, duplicates kept
    std::map<std::string, std::vector<std::string>> byId;

    bool has(const std::string& id) const { return byId.count(id) != 0; }
    // Throws std::out_of_range for an id without a row; use has() first where a missing id should
    // give a readable failure.
    const std::vector<std::string>& at(const std::string& id) const { return byId.at(id); }
};

const Table& languageTable() {
    // Built on the first call and kept until the program ends, so the file is read once and the
    // returned reference stays valid for every test.
    static const Table table = [] {
        Table t;
        for (const std::string& line : lines(sourceFile("assets/text/language.txt"))) {
            std::vector<std::string> cells = split(line, '\t');
            if (cells[0].empty()) {
                continue;  // blank lines and lines starting with a tab are not rows
            }
            // The id is left out of the cells, so cells[0] is the first language, English, and not
            // the id.
            Row row{cells[0], std::vector<std::string>(cells.begin() + 1, cells.end())};
            // Copies the cells into the map before the row is moved into the list; the other way
            // round the map would get emptied cells.
            t.byId[row.id] = row.cells;
            t.rows.push_back(std::move(row));
        }
        return t;
    }();
    return table;
}

struct ScienceEntry {
    std::string formula;
    std::string name;
    std::string pattern;  // empty when the entry has none
    // Kept apart from the pattern text so that "[]" counts as a pattern that is present but empty,
    // which the format test rejects.
    bool hasPattern = false;
    std::vector<std::string> facts;
    std::vector<std::string> comments;
    // The first line as written, for failure messages.
    std::string headLine;
};

// Entries are runs of non-blank lines; blank-only lines count as blank.
std::vector<std::vector<std::string>> scienceEntries() {
    // Starts with one empty entry so that back() is valid for the first line read.
    std::vector<std::vector<std::string>> entries(1);
    for (const std::string& line : lines(sourceFile("assets/text/science.txt"))) {
        if (trim(line).empty()) {
            // A new entry is opened only after one that has lines, so several blank lines in a row
            // separate entries just as one does.
            if (!entries.back().empty()) {
                entries.emplace_back();
            }
        } else {
            entries.back().push_back(line);
        }
    }
    // Blank lines at the end, or an empty file, leave an unused entry behind. Dropping it means
    // every entry returned has at least one line, which parseEntry needs to read entry[0].
    if (entries.back().empty()) {
        entries.pop_back();
    }
    return entries;
}

// Reads a head line of the form "formula: name [pattern]", the pattern being optional, and then
// one fact id or '#' comment per line. It reports no errors itself: malformed input leaves fields
// empty or odd for the format test to catch.
ScienceEntry parseEntry(const std::vector<std::string>& entry) {
    ScienceEntry parsed;
    parsed.headLine = entry[0];
    const auto colon = entry[0].find(':');
    // Without a colon only headLine is set; the empty formula then fails the format test, whose
    // message shows that line.
    if (colon == std::string::npos) {
        return parsed;
    }
    parsed.formula = trim(entry[0].substr(0, colon));
    std::string rest = entry[0].substr(colon + 1);
    const auto bracket = rest.find('[');
    if (bracket != std::string::npos) {
        parsed.hasPattern = true;
        const auto close = rest.find(']', bracket);
        // With '[' at 3 and ']' at 7 this takes the 3 characters between them. If the bracket is
        // never closed, the pattern runs to the end of the line.
        parsed.pattern = rest.substr(bracket + 1, close == std::string::npos ? std::string::npos : close - bracket - 1);
        // Anything after ']' is dropped here, which is why the format test checks that the head
        // line ends in "]".
        rest = rest.substr(0, bracket);
    }
    parsed.name = trim(rest);
    for (std::size_t i = 1; i < entry.size(); ++i) {
        // Entries hold no blank lines, so the trimmed line has a first character to test for '#'.
        const std::string line = trim(entry[i]);
        (line[0] == '#' ? parsed.comments : parsed.facts).push_back(line);
    }
    return parsed;
}

bool isId(const std::string& text, const std::string& prefix) {
    // The text must be longer than the prefix: "MOLECULE_" alone is no id.
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        // The casts matter because isupper and isdigit are undefined for negative values, which a
        // plain char can hold for non-ASCII bytes.
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Counts atoms for formulas of one-letter elements with single-digit counts. Anything else isn't
// rejected here but gives counts that gameOrder does not turn back into the same text.
std::map<char, int> atomCounts(const std::string& formula) {
    std::map<char, int> counts;
    char current = 0;
    for (const char c : formula) {
        if (c >= '2' && c <= '9' && current != 0) {
            // The letter itself already counted one atom, so the digit adds one less than its
            // value: in "H2O" the H gives 1, the '2' adds 1, and O gives 1.
            counts[current] += c - '1';
        } else {
            // '0' and '1' land here as if they were elements. "H12" gives one H and two of '1';
            // gameOrder leaves the '1' out and returns "H", so the comparison with "H12" fails as
            // it should.
            current = c;
            ++counts[current];
        }
    }
    return counts;
}

// The formula rewritten in the game's element order, counts as single digits.
std::string gameOrder(const std::map<char, int>& counts) {
    std::string out;
    for (const char element : std::string("CHNOPS")) {
        const auto found = counts.find(element);
        if (found != counts.end() && found->second > 0) {
            out += element;
            // A single atom is written without a digit, so an explicit "1" in a formula never
            // survives the rewrite.
            if (found->second >= 2) {
                out += std::to_string(found->second);
            }
        }
    }
    return out;
}

TEST(LanguageTable, EveryRowHasATextForEveryLanguage) {
    const Table& table = languageTable();
    ASSERT_TRUE(table.has("LOCALE_CODE")) << "language table missing or without LOCALE_CODE";
    const std::size_t languages = table.at("LOCALE_CODE").size();
    EXPECT_GE(languages, 6u);
    for (const Row& row : table.rows) {
        // Must be an ASSERT, as the loop below indexes the cells by language. A tab too many also
        // fails here, because split keeps the extra empty cell.
        ASSERT_EQ(row.cells.size(), languages) << row.id;
        for (std::size_t i = 0; i < languages; ++i) {
            const std::string& cell = row.cells[i];
            EXPECT_FALSE(cell.empty()) << row.id << " column " << i;
            EXPECT_EQ(cell, trim(cell)) << row.id << " column " << i << " has stray spaces";
        }
    }
}

TEST(LanguageTable, IdsAreUnique) {
    std::set<std::string> ids;
    // Goes through the row list, as the map has already merged repeated ids.
    for (const Row& row : languageTable().rows) {
        EXPECT_TRUE(ids.insert(row.id).second) << "duplicate id " << row.id;
    }
}

TEST(LanguageTable, TranslationsKeepPlaceholdersAndLineBreaks) {
    for (const Row& row : languageTable().rows) {
        const std::string& english = row.cells[0];
        for (std::size_t i = 1; i < row.cells.size(); ++i) {
            for (const std::string piece : {"$1", "$2", "$3", "$4", "|"}) {
                // Compares how often each piece occurs, not where, so a translation may put "$2"
                // before "$1" but may not drop or repeat either.
                EXPECT_EQ(countOf(row.cells[i], piece), countOf(english, piece))
                    << row.id << " column " << i << ": " << piece;
            }
        }
    }
}

TEST(LanguageTable, DescribesEachLanguage) {
    const Table& table = languageTable();
    for (const std::string id : {"LOCALE_CODE", "LOCALE_NAME", "LOCALE_FONT", "TITLE_FONT"}) {
        ASSERT_TRUE(table.has(id)) << id;
    }
    // English is the start-up fallback, the column molecule names are looked
    // up in, and the text used where a translation is missing.
    const std::vector<std::string>& codes = table.at("LOCALE_CODE");
    EXPECT_EQ(codes[0], "en");
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size()) << "language codes repeat";
    const std::set<std::string> families = {"Quicksand", "Nunito", "NotoSansJP", "NotoSansKR", "NotoSansSC",
                                            "NotoSansTC"};
    for (const std::string id : {"LOCALE_FONT", "TITLE_FONT"}) {
        for (const std::string& font : table.at(id)) {
            EXPECT_TRUE(families.count(font)) << id << ": " << font;
        }
    }
    const std::vector<std::string>& fonts = table.at("LOCALE_FONT");
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const std::string& f) { return f.rfind("NotoSans", 0) == 0; }))
        << "no language set in a CJK font";
}

TEST(LanguageTable, HasEveryIdTheGameAsksFor) {
    // Ids spelt out in full come first; the loops after the list append those that end in an
    // action, a slot or a number.
    std::vector<std::string> ids = {
        "QUORVANE", "START",
        "MENU_START", "MENU_SETTINGS", "MENU_MOREGAMES", "MENU_ABOUT", "MENU_QUIT", "MENU_CONTINUE", "MENU_BACK",
        "MENU_YES", "MENU_NO", "MENU_HINT_BACK", "MENU_HINT_QUIT",
        "SETTINGS_MUSIC", "SETTINGS_SFX", "SETTINGS_LANGUAGE", "SETTINGS_INPUT", "SETTINGS_FULLSCREENON",
        "SETTINGS_FULLSCREENOFF", "SETTINGS_PROGRESS", "INPUTMENU_KEYBOARD", "INPUTMENU_GAMEPAD", "REBIND_RESETALL",
        "PROGRESS_SLOTINFO", "PROGRESS_CHANGESLOT", "PROGRESS_DELETE", "PROGRESS_UNLOCK", "PROGRESS_RELOCK",
        "SLOTS_SINGLE_INFO", "DELETE_TEXT1", "DELETE_TEXT2", "UNLOCK_TEXT1", "UNLOCK_TEXT2", "UNLOCK_TEXT3",
        "UNLOCK_TEXT4", "NOTIFY_DELETED", "NOTIFY_UNLOCKED", "NOTIFY_RELOCKED",
        "ABOUT_TEXT1", "ABOUT_TEXT2", "ABOUT_MUSIC", "ABOUT_LEVELADVISOR", "ABOUT_PRODUCER", "ABOUT_PELKPORTING",
        "ABOUT_PAGE_LOCALISATION", "ABOUT_PAGE_THANKS", "ABOUT_MOLECULES", "ABOUT_LOCALISATION_TEST", "ABOUT_THANKS",
        "ABOUT_EVERYONE",
        "CREDITS_MUSIC", "CREDITS_LEVELADVISOR", "CREDITS_PRODUCER", "CREDITS_PELKPORT", "CREDITS_SCIENCEFACTS",
        "CREDITS_MOLECULES", "CREDITS_HELIUM",
        "TESSARY_LOC", "TESSARY_LSLD_1", "TESSARY_LSLD_2", "TESSARY_HOD", "TESSARY_LOCM", "TESSARY_LOCTM",
        "TESSARY_LOCPM", "TESSARY_FR", "TESSARY_IT", "TESSARY_DE", "TESSARY_ES", "TESSARY_BR", "TESSARY_JA",
        "TESSARY_KO", "TESSARY_RU", "TESSARY_ZH_T", "TESSARY_ZH_S",
        "UI_LEAVE", "UI_RESET", "UI_UNDO", "UI_CONTINUE", "UI_SIGILCOMPLETION",
        "ATOM_HELIUM", "ATOM_HYDROGEN", "ATOM_OXYGEN", "ATOM_NITROGEN", "ATOM_CARBON", "ATOM_PHOSPHORUS",
        "ATOM_SULPHUR",
        "MOLECULE_ERROR", "MOLECULE_HELIUM", "MOLECULE_HYDROGEN", "MOLECULE_WATER", "MOLECULE_HYDROGEN_PEROXIDE",
        "MOLECULE_HYDRAZINE", "MOLECULE_TETRAOXIDANE", "MOLECULE_TRIOXIDANE", "MOLECULE_SQUARIC_ACID",
        "MOLECULE_MULTI_LOWERCASE",
        "FACT_ERROR", "FACT_MOLECULE_ERROR", "FACT_MONSTER", "FACT_AYE_H", "FACT_CORNERS_H", "FACT_DB_H",
        "FACT_DB_H2O"};
    for (const std::string action : {"UP", "DOWN", "LEFT", "RIGHT", "SELECT", "UNDO", "RESET", "EXIT"}) {
        ids.push_back("REBIND_" + action);
    }
    for (int n = 1; n <= 4; ++n) {
        ids.push_back("SLOTS_SLOT" + std::to_string(n) + "_INFO");
        ids.push_back("SLOTS_SLOT" + std::to_string(n) + "_EMPTY");
    }
    for (int n = 2; n <= 4; ++n) {
        ids.push_back("MOLECULE_MULTI" + std::to_string(n));
        ids.push_back("MOLECULE_MULTIANDHYDROGEN" + std::to_string(n));
    }
    for (int n = 1; n <= 20; ++n) {  // the fact viewer pages through twenty
        ids.push_back("FACT_BONUS_" + std::to_string(n));
    }
    for (const std::string& id : ids) {
        EXPECT_TRUE(languageTable().has(id)) << id;
    }
}

// Ids written out in the game's sources; ids the code builds from parts
// (REBIND_ + input, SLOTS_SLOT + n + _INFO, ...) are in the list above.
TEST(LanguageTable, HasEveryIdWrittenInTheCode) {
    // Matches a whole quoted id ending in a letter or digit, so a beginning such as "REBIND_" is
    // passed over. The lookahead also skips a literal followed by +, since that is only part of an
    // id.
    static const std::regex literal(
        R"re("((?:MENU|SETTINGS|SLOTS|PROGRESS|REBIND|DELETE|UNLOCK|INPUTMENU|ABOUT|CREDITS|NOTIFY|UI|KEY|MOLECULE|FACT|LOCALE|TITLE|ATOM|TESSARY)_[A-Z0-9_]*[A-Z0-9])"(?!\s*\+))re");
    // Beginnings of ids the results view completes with a count.
    const std::set<std::string> stems = {"MOLECULE_MULTI", "MOLECULE_MULTIANDHYDROGEN"};
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QUORVANE_SOURCE_DIR) + "/src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        // The path is made relative to the source directory because sourceFile is given such paths
        // throughout. The text needs a name of its own: the regex iterators point into it while
        // they run.
        const std::string text = sourceFile(std::filesystem::relative(entry.path(), QUORVANE_SOURCE_DIR).string());
        for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) found.insert((*m)[1]);
    }
    // Guards against a scan that found nothing, after which the loop below would pass without
    // checking anything.
    EXPECT_GT(found.size(), 50u) << "no ids found under " << QUORVANE_SOURCE_DIR << "/src";
    for (const std::string& id : found) {
        if (!stems.count(id)) {
            EXPECT_TRUE(languageTable().has(id)) << id;
        }
    }
}

// The binding menus name a key by "KEY_" and the engine's name for it
// (spaces as "_"), or a typed character by "KEY_" and the character ("KEY__"
// for a typed space); every name the engine gives needs a row.
TEST(LanguageTable, NamesEveryKeyTheEngineNames) {
    std::vector<std::string> ids = {"KEY__"};
    for (int code = 0; code < 256; ++code) {
        // Codes the engine has no name for give an empty result and need no row.
        if (auto name = net::reruveruz::utils::Key::name(code)) {
            std::replace(name->begin(), name->end(), ' ', '_');
            ids.push_back("KEY_" + *name);
        }
    }
    // Makes sure the engine gave a good number of names; the letters and digits added next would
    // otherwise hide an empty answer.
    EXPECT_GT(ids.size(), 60u);
    // Typed characters use lower-case ids. The std::string is needed because adding a char to a
    // bare literal would move a pointer instead of joining text.
    for (char c = 'a'; c <= 'z'; ++c) ids.push_back(std::string("KEY_") + c);
    for (char c = '0'; c <= '9'; ++c) ids.push_back(std::string("KEY_") + c);
    for (const std::string& id : ids) {
        EXPECT_TRUE(languageTable().has(id)) << id;
    }
}

TEST(LanguageTable, MenuTextsFitHowTheMenusUseThem) {
    const Table& table = languageTable();
    // The binding is appended after the label, so the label must end in it.
    for (const Row& row : table.rows) {
        // REBIND_RESETALL shares the prefix but isn't a label with a binding after it, so it is
        // left out by name.
        if (row.id.rfind("REBIND_", 0) == 0 && row.id != "REBIND_RESETALL") {
            for (const std::string& cell : row.cells) {
                EXPECT_TRUE(endsWith(cell, "$1")) << row.id << ": " << cell;
            }
        }
    }
    // The full-screen row swaps one text for the other by its ending.
    const std::vector<std::string>& on = table.at("SETTINGS_FULLSCREENON");
    const std::vector<std::string>& off = table.at("SETTINGS_FULLSCREENOFF");
    for (std::size_t i = 0; i < on.size(); ++i) {
        // Checked both ways round, so that an ending identifies one text only. "Screen" and "Full
        // Screen" would fail, as the second ends in the first; so would two equal texts.
        EXPECT_FALSE(endsWith(on[i], off[i]) || endsWith(off[i], on[i])) << "column " << i;
    }
    // These cells are a switch for each language and not shown text, so they must stay exactly YES
    // or NO and not be translated.
    for (const std::string& flag : table.at("MOLECULE_MULTI_LOWERCASE")) {
        EXPECT_TRUE(flag == "YES" || flag == "NO") << flag;
    }
}

TEST(LanguageTable, EnglishMoleculeNamesLeadBackToTheirIds) {
    // Older saves name molecules in English; each name must match one id only.
    std::map<std::string, std::vector<std::string>> idsByEnglish;
    // Every row is collected, not just molecules, so a molecule whose English name equals a menu
    // or fact text fails as well.
    for (const Row& row : languageTable().rows) {
        idsByEnglish[row.cells[0]].push_back(row.id);
    }
    for (const Row& row : languageTable().rows) {
        // The MOLECULE_MULTI rows are texts for counts rather than names, so they needn't be
        // unique themselves, though a molecule may not share their text.
        if (row.id.rfind("MOLECULE_", 0) == 0 && row.id.rfind("MOLECULE_MULTI", 0) != 0) {
            EXPECT_EQ(idsByEnglish[row.cells[0]].size(), 1u) << row.cells[0];
        }
    }
}

TEST(ScienceCatalogue, EntriesFollowTheFormat) {
    const auto entries = scienceEntries();
    ASSERT_GE(entries.size(), 40u) << "science catalogue missing or nearly empty";
    for (const auto& lines : entries) {
        const ScienceEntry entry = parseEntry(lines);
        ASSERT_FALSE(entry.formula.empty()) << "no formula: " << entry.headLine;
        EXPECT_TRUE(std::all_of(entry.formula.begin(), entry.formula.end(),
                                [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            << entry.headLine;
        // A name may list several molecules joined by dots. An empty name splits into one empty
        // piece, which isId refuses.
        for (const std::string& id : split(entry.name, '.')) {
            EXPECT_TRUE(isId(id, "MOLECULE_")) << entry.headLine;
        }
        if (entry.hasPattern) {
            EXPECT_FALSE(entry.pattern.empty()) << entry.headLine;
            EXPECT_EQ(entry.pattern.find_first_not_of("HONC*=!"), std::string::npos) << entry.headLine;
            // Catches both a bracket left open and text after it, which parseEntry would let
            // through.
            EXPECT_TRUE(endsWith(trim(lines[0]), "]")) << entry.headLine;
        }
        EXPECT_FALSE(entry.facts.empty()) << entry.headLine << " has no fact";
        for (const std::string& fact : entry.facts) {
            EXPECT_TRUE(isId(fact, "FACT_")) << entry.headLine << ": " << fact;
        }
    }
}

TEST(ScienceCatalogue, EveryNamedKeyHasARow) {
    for (const auto& lines : scienceEntries()) {
        const ScienceEntry entry = parseEntry(lines);
        for (const std::string& id : split(entry.name, '.')) {
            EXPECT_TRUE(languageTable().has(id)) << id;
        }
        for (const std::string& fact : entry.facts) {
            EXPECT_TRUE(languageTable().has(fact)) << fact;
        }
    }
}

TEST(ScienceCatalogue, FormulasAreInGameOrderAndEveryElectronCanPair) {
    const std::map<char, int> electrons = {{'H', 1}, {'O', 2}, {'N', 3}, {'C', 4}, {'P', 5}, {'S', 6}};
    for (const auto& lines : scienceEntries()) {
        const ScienceEntry entry = parseEntry(lines);
        if (entry.formula == "He") {
            continue;  // helium stands for every level holding it
        }
        // Helium has to be skipped before this point, as "He" would be counted as an H and an
        // unknown element 'e'.
        const std::map<char, int> counts = atomCounts(entry.formula);
        // Parsing and rewriting must give the same text: "OH2" comes back as "H2O" and fails.
        EXPECT_EQ(gameOrder(counts), entry.formula) << "formula not in C H N O P S order with single-digit counts";
        int atoms = 0;
        int total = 0;
        for (const auto& [element, count] : counts) {
            // Stops the test before at() below would throw for an element without an electron
            // count.
            ASSERT_TRUE(electrons.count(element)) << entry.formula << ": " << element;
            atoms += count;
            total += count * electrons.at(element);
        }
        // Each molecule needs a bond per atom beyond its first, two electrons each.
        const int molecules = static_cast<int>(split(entry.name, '.').size());
        // Water has 2 x 1 + 2 = 4 electrons, so 2 bonds, just enough for 3 atoms in 1 molecule.
        // Four H also make 2 bonds: enough for two molecules (4 - 2 = 2), but not for one (4 - 1 =
        // 3).
        EXPECT_EQ(total % 2, 0) << entry.formula << " leaves an electron unpaired";
        EXPECT_GE(total / 2, atoms - molecules) << entry.formula << " has too few electrons to hold together";
    }
}

TEST(ScienceCatalogue, SharedFormulasAreToldApartByShape) {
    std::map<std::string, std::vector<ScienceEntry>> byFormula;
    for (const auto& lines : scienceEntries()) {
        const ScienceEntry entry = parseEntry(lines);
        byFormula[entry.formula].push_back(entry);
    }
    for (const auto& [formula, entries] : byFormula) {
        // A formula with a single entry needs no pattern, since the formula alone identifies it.
        if (entries.size() < 2) {
            continue;
        }
        for (const ScienceEntry& entry : entries) {
            EXPECT_TRUE(entry.hasPattern) << formula << ": " << entry.name << " needs a shape to be told apart";
        }
    }
}

}  // namespace
