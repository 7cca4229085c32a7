/*
 * Checks how a tab-separated string table is loaded, searched and turned into font choices. Most
 * tests pass kTable to Language::loadTSV, pick a column with setLanguage and then read strings or
 * fonts, so loading has to come first. The table and the chosen index are static state, which the
 * base fixture resets around each test. Loading writes trace lines, so it runs inside traced,
 * either to compare that text or just to keep it out of the test output. The last two tests use
 * the real table and font files instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "shell/Language.h"
#include "shell/input_fixture.h"
#include "platform/Assets.h"
#include "platform/Font.h"
#include "platform/SharedObject.h"
#include "shell/G.h"

using inputtest::traced;

namespace {

class LanguageTest : public inputtest::RunTest {};

// Three languages; the second row has an empty French cell, the third a
// German cell missing altogether, the fourth a line break.
const std::string kTable =
    "LOCALE_CODE\ten\tde\tfr\n"
    "LOCALE_NAME\tEnglish\tDeutsch\tFrançais\n"
    "LOCALE_FONT\tQuicksand\tNunito\t\n"
    "\n"
    "TITLE_FONT\tQuicksand\tNotoSansKR\tQuicksand\n"
    "HELLO\tHello $1\tHallo $1\t\n"
    "SHORT\tOnly English\n"
    "TWO_LINES\tfirst|second\teins|zwei\tun|deux\n"
    "\tnot a row\n"
    "MOLECULE_WATER\tWater\tWasser\tEau\n"
    "ID_ONLY\n"
    "ARGS\t$1 $2 $3 $4 $1\t\t\n";

// The id must be in a table already loaded, because neither the strings pointer nor the result of
// find is checked here. The row is returned as a copy, so it outlives a later load.
std::vector<std::string> row(const std::string& id) { return *Language::strings->find(id); }

} // namespace

// The same table with LF, CRLF and bare CR endings must give equal rows in equal order. A carriage
// return left behind would show up in the last cell of a row.
TEST_F(LanguageTest, LineEndingsDoNotChangeTheTable) {
    auto load = [](const std::string& text) {
        Language::loadTSV(text);
        // The rows are copied out because each load works on the same static table, and the three
        // results are compared with one another afterwards.
        std::vector<std::pair<std::string, std::vector<std::string>>> rows(Language::strings->begin(),
                                                                          Language::strings->end());
        return rows;
    };
    std::string crlf, cr;
    for (char c : kTable) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    traced([&] { // the traces are checked elsewhere
        const auto lf = load(kTable);
        // Twelve lines make ten rows: the blank line and the line that starts with a tab are
        // dropped.
        EXPECT_EQ(lf.size(), 10u);
        EXPECT_EQ(load(crlf), lf);
        EXPECT_EQ(load(cr), lf);
    });
}

// An empty cell takes the text of the first language, so HELLO gets "Hello $1" as its French text.
// The comparison of the whole log also proves that no other row was traced.
TEST_F(LanguageTest, LoadingFillsMissingCellsAndTracesThem) {
    const std::string log = traced([] { Language::loadTSV(kTable); });
    EXPECT_EQ(row("HELLO"), (std::vector<std::string>{"Hello $1", "Hallo $1", "Hello $1"}));
    // A row that ends early is not padded. SHORT keeps its single cell and gets no "Missing" line;
    // the gap is dealt with only when the string is looked up.
    EXPECT_EQ(row("SHORT"), (std::vector<std::string>{"Only English"}));
    // A bar inside a cell stands for a line break and is converted while loading.
    EXPECT_EQ(row("TWO_LINES"), (std::vector<std::string>{"first\nsecond", "eins\nzwei", "un\ndeux"}));
    EXPECT_EQ(row("LOCALE_FONT"), (std::vector<std::string>{"Quicksand", "Nunito", "Quicksand"}));
    // The line starting with a tab has an empty id, so neither the empty id nor its cell text may
    // become a key.
    EXPECT_FALSE(Language::hasString("not a row"));
    EXPECT_FALSE(Language::hasString(""));

    // "Found" once per new widest row (the first row is always the widest
    // so far); "Missing" once per row with empty cells, counting them.
    EXPECT_EQ(log,
              "Language.loadTSV: Found 3 localisations on line LOCALE_CODE\n"
              "Language.loadTSV: Missing 1 localisations for string ID LOCALE_FONT\n"
              "Language.loadTSV: Missing 1 localisations for string ID HELLO\n"
              "Language.loadTSV: Missing 2 localisations for string ID ARGS\n");
}

// French is column 2. SHORT has no such cell and falls back to its first one with a trace; ID_ONLY
// has no cells, so it is traced and then shown as "?ID_ONLY?"; the unknown id NOPE gives the same
// form without a trace.
TEST_F(LanguageTest, GetStringFallbacksAndPlaceholders) {
    traced([] { Language::loadTSV(kTable); });
    ASSERT_TRUE(Language::setLanguage("fr"));
    struct Case {
        std::string id;
        std::vector<std::optional<std::string>> args;
        std::string text;
        std::string trace;
    };
    // Placeholders are filled in order from $1 on, at each place they occur. With "$2" and "x",
    // "$1 $2 $3 $4 $1" becomes "$2 $2 $3 $4 $2" and then "x x $3 $4 x". An absent argument leaves
    // its placeholder in the text.
    const std::vector<Case> cases = {
        {"NOPE", {}, "?NOPE?", ""},
        {"SHORT", {}, "Only English", "Language.getString: No localisation for string SHORT, using default\n"},
        {"TWO_LINES", {}, "un\ndeux", ""},
        {"ID_ONLY", {}, "?ID_ONLY?", "Language.getString: No localisation for string ID_ONLY, using default\n"},
        {"HELLO", {"you"}, "Hello you", ""},
        {"ARGS", {"a"}, "a $2 $3 $4 a", ""},
        {"ARGS", {"a", "b", "c", "d"}, "a b c d a", ""},
        {"ARGS", {std::nullopt, "b"}, "$1 b $3 $4 $1", ""},
        // A replacement holding a later placeholder is filled in turn; one
        // holding its own placeholder is not expanded again.
        {"ARGS", {"$2", "x"}, "x x $3 $4 x", ""},
        {"ARGS", {"$1"}, "$1 $2 $3 $4 $1", ""},
    };
    for (const auto& c : cases) {
        std::string text;
        const std::string log = traced([&] {
            // Positions past the end of the list count as absent, so a case lists just the
            // arguments it needs.
            auto arg = [&](std::size_t i) { return i < c.args.size() ? c.args[i] : std::nullopt; };
            text = Language::getString(c.id, arg(0), arg(1), arg(2), arg(3));
        });
        EXPECT_EQ(text, c.text) << c.id;
        EXPECT_EQ(log, c.trace) << c.id;
    }
}

TEST_F(LanguageTest, ChoosingLanguages) {
    traced([] { Language::loadTSV(kTable); });
    EXPECT_EQ(Language::getNumberOfLanguages(), 3);
    EXPECT_EQ(Language::getLanguageID("de"), 1);
    EXPECT_EQ(Language::getLanguageID("xx"), -1);
    EXPECT_EQ(Language::getLanguageName(2), "Français");
    EXPECT_EQ(Language::getLanguageCode(7), "");

    ASSERT_TRUE(Language::setLanguage("de"));
    EXPECT_EQ(G::so->data["localeCode"], "de");
    // An unknown code is refused and must leave both the index and the stored code at German.
    EXPECT_FALSE(Language::setLanguage("xx"));
    EXPECT_EQ(Language::getLanguageIndex(), 1);
    EXPECT_EQ(G::so->data["localeCode"], "de");

    // Unlike setLanguage, the index setter takes a number that has no column. The stored code then
    // becomes null, and lookups fall back to the first column with a trace.
    Language::setLanguageIndex(9);
    EXPECT_EQ(Language::getLanguageIndex(), 9);
    EXPECT_TRUE(G::so->data["localeCode"].is_null());
    EXPECT_EQ(traced([] { EXPECT_EQ(Language::getString("HELLO"), "Hello $1"); }),
              "Language.getString: No localisation for string HELLO, using default\n");

    // The molecule is found by its text in the first column here, so the German word gives the
    // error id.
    EXPECT_EQ(Language::getMoleculeID("Water"), "MOLECULE_WATER");
    EXPECT_EQ(Language::getMoleculeID("Wasser"), "MOLECULE_ERROR");
}

TEST_F(LanguageTest, FontsFollowTheLanguage) {
    EXPECT_EQ(Language::getFontMain(), Language::FONTx_quicksand); // before the table
    EXPECT_EQ(Language::getFontTitle(), Language::FONTx_quicksand_thin);
    traced([] { Language::loadTSV(kTable); });
    struct Case {
        std::string code;
        std::string main, thin, title;
        bool noto, nunito;
    };
    // The Noto and Nunito flags follow the main font, not the title: German has a NotoSansKR
    // title, yet usingNoto stays false. Quicksand has a separate thin face, while Nunito serves as
    // both main and thin.
    const std::vector<Case> cases = {
        {"en", Language::FONTx_quicksand, Language::FONTx_quicksand_thin, Language::FONTx_quicksand_thin, false, false},
        {"de", Language::FONTx_Nunito, Language::FONTx_Nunito, Language::FONTx_NotoSansKR, false, true},
        // An empty LOCALE_FONT cell took the first language's text.
        {"fr", Language::FONTx_quicksand, Language::FONTx_quicksand_thin, Language::FONTx_quicksand_thin, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Language::setLanguage(c.code));
        EXPECT_EQ(Language::getFontMain(), c.main) << c.code;
        EXPECT_EQ(Language::getFontThin(), c.thin) << c.code;
        EXPECT_EQ(Language::getFontTitle(), c.title) << c.code;
        EXPECT_EQ(Language::usingNoto(), c.noto) << c.code;
        EXPECT_EQ(Language::usingNunito(), c.nunito) << c.code;
        // Passing false asks for the Quicksand faces whatever language is chosen, which the German
        // round shows.
        EXPECT_EQ(Language::getFontMain(false), Language::FONTx_quicksand);
        EXPECT_EQ(Language::getFontThin(false), Language::FONTx_quicksand_thin);
    }
    // The scale depends on the font name alone, and a name the class does not know gets 1.0.
    EXPECT_EQ(Language::getFontScale(Language::FONTx_Nunito), 0.8);
    EXPECT_EQ(Language::getFontScale(Language::FONTx_NotoSansSC), 0.8);
    EXPECT_EQ(Language::getFontScale(Language::FONTx_NotoSansTC), 0.8);
    EXPECT_EQ(Language::getFontScale(Language::FONTx_quicksand), 1.0);
    EXPECT_EQ(Language::getFontScale("Arial"), 1.0);
}

// The shipped table and fonts, through the asset folder beside the program.
TEST_F(LanguageTest, InitRestoresTheStoredLanguageFromTheShippedTable) {
    struct Case {
        nlohmann::json stored;
        std::string code;
    };
    // The stored values are, in turn, nothing, a known code, an unknown code and a value that is
    // not a string. "xx" comes after "ja" in the same run, so a language left over from the round
    // before would be noticed.
    const std::vector<Case> cases = {
        {nullptr, "en"}, {"ja", "ja"}, {"xx", "en"}, {42, "en"}};
    for (const auto& c : cases) {
        if (c.stored.is_null())
            G::so->data.erase("localeCode");
        else
            G::so->data["localeCode"] = c.stored;
        traced([] { Language::init(); });
        EXPECT_EQ(Language::getLanguageCode(Language::getLanguageIndex()), c.code) << c.stored.dump();
        // The choice is also written back, so a missing or unusable entry is replaced by "en" in
        // the store.
        EXPECT_EQ(G::so->data["localeCode"], c.code);
    }
    EXPECT_EQ(Language::getNumberOfLanguages(), 11);
    ASSERT_TRUE(Language::setLanguage("ja"));
    EXPECT_EQ(Language::getFontMain(), Language::FONTx_NotoSansJP);
    EXPECT_TRUE(Language::usingNoto());
    // Traditional Chinese in the Traditional face; Russian in the round face
    // that has Cyrillic, which Quicksand lacks.
    ASSERT_TRUE(Language::setLanguage("zh_TW"));
    EXPECT_EQ(Language::getFontThin(), Language::FONTx_NotoSansTC);
    EXPECT_TRUE(Language::usingNoto());
    ASSERT_TRUE(Language::setLanguage("ru"));
    EXPECT_EQ(Language::getFontMain(), Language::FONTx_Nunito);
    EXPECT_TRUE(Language::usingNunito());
    EXPECT_EQ(Language::getFontTitle(), Language::FONTx_quicksand_thin) << "the title is the same in every language";
}

TEST_F(LanguageTest, LoadFontsRegistersEveryRole) {
    const std::string log = traced([] { Language::loadFonts(); });
    EXPECT_EQ(log, "");
    // Each listed font must be registered under its name and have a family; a failure prints the
    // path of the file concerned.
    for (const auto& f : Language::fontFiles()) {
        EXPECT_TRUE(platform::Font::isRegistered(*f.name)) << f.path;
        EXPECT_FALSE(platform::Font::familyFor(*f.name).empty()) << f.path;
    }
}
