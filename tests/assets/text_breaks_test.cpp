// Where lines of wrapped text break, language by language: Korean, written
// with spaces between words, breaks only at the spaces (never between two
// syllables of a word); Russian at spaces and after hyphens; Japanese and
// Chinese, Simplified and Traditional, written without spaces, break between
// characters, but never before a closing mark. Every text field of the game wraps through the same
// text path, so a field at many widths stands for all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/Language.h"
#include "platform/TextField.h"
#include "shell/G.h"

namespace {

class TextBreaks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Language::loadFonts();
        Language::init();
    }
    static void TearDownTestSuite() { Language::setLanguage("en"); }

    // The lines of `text` wrapped in `font`, at each width from `from` to
    // wide.
    static std::vector<std::vector<std::u32string>> linesAtEveryWidth(const std::string& text,
                                                                      const std::string& font, double from = 60) {
        std::vector<std::vector<std::u32string>> all;
        for (double width = from; width <= 500; width += 7) {
            std::vector<std::u32string>& lines = all.emplace_back();
            auto field = G::makeText(text, 24, font, 0, std::nullopt, "left");
            field->setWordWrap(true);
            field->setWidth(width);
            const std::u32string chars = decode(field->text());
            for (int i = 0; i < field->numLines(); ++i) {
                const size_t start = size_t(field->getLineOffset(i));
                const size_t end = i + 1 < field->numLines() ? size_t(field->getLineOffset(i + 1)) : chars.size();
                lines.push_back(chars.substr(start, end - start));
            }
        }
        return all;
    }

    static std::u32string decode(const std::string& s) {
        std::u32string out;
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t v = n == 1 ? c : c & (0x7F >> n);
            for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) v = (v << 6) | (s[i + size_t(k)] & 0x3F);
            out.push_back(v);
            i += size_t(n);
        }
        return out;
    }

    static bool isHangul(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
};

TEST_F(TextBreaks, KoreanBreaksOnlyBetweenWordsAtEveryWidth) {
    ASSERT_TRUE(Language::setLanguage("ko"));
    const std::vector<std::string> texts = {
        "원자는 대부분 비어 있어요", Language::getString("FACT_WATER_1"), Language::getString("FACT_BONUS_1"),
        Language::getString("MENU_BACK") + " " + Language::getString("SETTINGS_PROGRESS")};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        int wrapped = 0;
        for (const auto& lines : linesAtEveryWidth(text, Language::getFontThin())) {
            wrapped += lines.size() > 1;
            for (size_t i = 0; i + 1 < lines.size(); ++i) {
                // A word broken inside leaves Hangul on both sides of the break.
                const std::u32string& line = lines[i];
                const std::u32string& next = lines[i + 1];
                EXPECT_FALSE(!line.empty() && !next.empty() && isHangul(line.back()) && isHangul(next.front()))
                    << "a word broken between two syllables after line " << i << " of " << lines.size();
            }
        }
        EXPECT_GT(wrapped, 3) << "the narrow widths wrap";
    }
}

TEST_F(TextBreaks, RussianBreaksOnlyAtSpacesAndAfterHyphensWhereEveryWordFits) {
    ASSERT_TRUE(Language::setLanguage("ru"));
    const std::string font = Language::getFontThin();
    const std::vector<std::string> texts = {
        "Сине-зелёный раствор и тёмно-красный осадок", Language::getString("FACT_WATER_1"),
        Language::getString("FACT_BONUS_1"), Language::getString("FACT_HYDROGEN_PEROXIDE_1")};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Narrower than its longest word a text has to break inside one.
        double widest = 0;
        std::string word;
        for (const char c : text + " ") {
            if (c == ' ' || c == '-') {
                widest = std::max(widest, G::makeText(word + c, 24, font, 0)->textWidth());
                word.clear();
            } else {
                word += c;
            }
        }
        int wrapped = 0;
        for (const auto& lines : linesAtEveryWidth(text, font, widest + 4)) {
            wrapped += lines.size() > 1;
            for (size_t i = 0; i + 1 < lines.size(); ++i)
                EXPECT_TRUE(lines[i].ends_with(U' ') || lines[i].ends_with(U'-'))
                    << "line " << i << " of " << lines.size() << " ends inside a word";
        }
        EXPECT_GT(wrapped, 3) << "the narrow widths wrap";
    }
    // A hyphenated word splits after its hyphen when the whole does not fit.
    auto field = G::makeText("Сине-зелёный", 24, font, 0, std::nullopt, "left");
    const double whole = field->textWidth();
    field->setWordWrap(true);
    field->setWidth(whole - 10);
    ASSERT_EQ(field->numLines(), 2);
    EXPECT_EQ(field->getLineOffset(1), 5);
}

TEST_F(TextBreaks, JapaneseAndChineseBreakBetweenCharactersButNeverBeforeAClosingMark) {
    const std::u32string closing = U"、。，．：；！？）」』〕】〉》ー";
    for (const char* code : {"ja", "zh_CN", "zh_TW"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(Language::setLanguage(code));
        const std::string text = Language::getString("FACT_WATER_1");
        auto field = G::makeText(text, 24, Language::getFontThin(), 0, std::nullopt, "left");
        field->setWordWrap(true);
        field->setWidth(150);
        EXPECT_GE(field->numLines(), 3) << "a text without spaces still wraps to its width";
        EXPECT_LE(field->textWidth(), 150 - 4 + 0.5);
        for (const char* id : {"FACT_WATER_1", "FACT_BONUS_1", "FACT_HYDROGEN_PEROXIDE_1", "FACT_BONUS_7"})
            for (const auto& lines : linesAtEveryWidth(Language::getString(id), Language::getFontThin()))
                for (size_t i = 1; i < lines.size(); ++i)
                    EXPECT_EQ(closing.find(lines[i].front()), std::u32string::npos)
                        << id << ": line " << i << " of " << lines.size() << " starts with a closing mark";
    }
}

} // namespace
