// Every text the player can read is drawn with the fonts the game ships: each
// row of the language table and each fact of the science catalogue, in every
// language and in each of the language's fonts, lays out through the game's
// text path with no character left without a glyph (a box on screen). The
// game never looks for fonts on the machine, so this holds on every machine.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Language.h"
#include "platform/Assets.h"
#include "platform/TextField.h"
#include "shell/G.h"

#ifndef QUORVANE_SOURCE_DIR
#define QUORVANE_SOURCE_DIR "."
#endif

namespace {

// The fact and name ids the science catalogue refers to.
std::set<std::string> scienceIds() {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/assets/text/science.txt");
    std::set<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("FACT_")) ids.insert(line.substr(0, line.find_first_of(" \t\r")));
        const auto colon = line.find(": ");
        if (!line.starts_with("#") && colon != std::string::npos) {
            std::istringstream rest(line.substr(colon + 2));
            std::string names, name;
            rest >> names;
            // Several molecules at once are named "A.B".
            for (std::istringstream parts(names); std::getline(parts, name, '.');) ids.insert(name);
        }
    }
    return ids;
}

// The characters of the texts' fonts' own scripts plus what the game writes
// around them: arrows of the key names, subscript counts, degrees, dashes.
const std::string kSymbols = "←↑→↓ H₂O ₀₁₂₃₄₅₆₇₈₉ 37 °C 100 ℃ — “” «» „“ ¡¿ · … 日本語 한국어 简体中文 繁體中文 Русский";

class TextGlyphs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Language::loadFonts();
        Language::init();
    }
    static void TearDownTestSuite() { Language::setLanguage("en"); }

    // The texts that no font of `fonts` can fully draw, with the count of
    // missing glyphs.
    static std::vector<std::string> undrawable(const std::vector<std::pair<std::string, std::string>>& texts) {
        std::vector<std::string> bad;
        const std::vector<std::string> fonts = {Language::getFontMain(), Language::getFontThin(),
                                                Language::getFontTitle()};
        for (const auto& [id, text] : texts)
            for (const std::string& font : std::set<std::string>(fonts.begin(), fonts.end()))
                if (const int missing = G::makeText(text, 24, font, 0)->missingGlyphs())
                    bad.push_back(id + " in " + font + ": " + std::to_string(missing) + " missing in \"" + text + "\"");
        return bad;
    }
};

TEST_F(TextGlyphs, EveryRowAndFactDrawsInEveryLanguageWithTheShippedFonts) {
    ASSERT_TRUE(Language::strings.has_value());
    std::set<std::string> codes;
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) codes.insert(Language::getLanguageCode(i));
    EXPECT_EQ(codes, std::set<std::string>({"en", "de", "fr", "it", "es", "pt_BR", "ru", "ja", "ko", "zh_CN", "zh_TW"}));
    const std::set<std::string> science = scienceIds();
    ASSERT_GT(science.size(), 100u);
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) {
        Language::setLanguageIndex(i);
        SCOPED_TRACE(Language::getLanguageCode(i));
        std::vector<std::pair<std::string, std::string>> texts;
        for (const auto& [id, cells] : *Language::strings) texts.emplace_back(id, Language::getString(id));
        for (const std::string& id : science) {
            ASSERT_TRUE(Language::hasString(id)) << id;
            texts.emplace_back(id, Language::getString(id));
        }
        texts.emplace_back("symbols", kSymbols);
        EXPECT_EQ(undrawable(texts), std::vector<std::string>{});
    }
}

// The fallback stands in for what a language's own font lacks, but a whole
// script drawn by it would mix two faces in every line (Cyrillic in DejaVu
// beside Quicksand's Latin, say): each language's texts, facts included, are
// drawn by its own fonts alone, character for character, and its title by
// its title font.
TEST_F(TextGlyphs, EachLanguagesOwnFontsHaveEveryCharacterOfItsTexts) {
    // The characters the shipped file of a font role has.
    auto charset = [](const std::string& font) -> FcCharSet* {
        for (const Language::FontFile& f : Language::fontFiles()) {
            if (*f.name != font) continue;
            int faces = 0;
            const std::string path = platform::Assets::path(f.path);
            FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces);
            FcCharSet* chars = nullptr;
            if (face && FcPatternGetCharSet(face, FC_CHARSET, 0, &chars) == FcResultMatch) chars = FcCharSetCopy(chars);
            if (face) FcPatternDestroy(face);
            return chars;
        }
        return nullptr;
    };
    for (int i = 0; i < Language::getNumberOfLanguages(); ++i) {
        Language::setLanguageIndex(i);
        SCOPED_TRACE(Language::getLanguageCode(i));
        // The title font sets the game's name alone.
        const std::vector<std::pair<std::string, bool>> fonts = {
            {Language::getFontMain(), false}, {Language::getFontThin(), false}, {Language::getFontTitle(), true}};
        for (const auto& [font, titleOnly] : fonts) {
            FcCharSet* chars = charset(font);
            ASSERT_NE(chars, nullptr) << font;
            std::vector<std::string> lacking;
            for (const auto& [id, cells] : *Language::strings) {
                if (titleOnly && id != "QUORVANE") continue;
                const std::string text = Language::getString(id);
                const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
                for (int at = 0, n = 0; at < static_cast<int>(text.size()); at += n) {
                    FcChar32 c = 0;
                    n = FcUtf8ToUcs4(bytes + at, &c, static_cast<int>(text.size()) - at);
                    ASSERT_GT(n, 0) << id << " is not UTF-8";
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                    if (c != '\n' && !FcCharSetHasChar(chars, c)) lacking.push_back(id + ": " + code + " in " + font);
                }
            }
            FcCharSetDestroy(chars);
            EXPECT_EQ(lacking, std::vector<std::string>{});
        }
    }
    Language::setLanguage("en");
}

TEST_F(TextGlyphs, ATextInAFontNobodyShipsIsDrawnWithTheFallback) {
    // "Times New Roman" is what a field starts with; no machine's copy of it
    // is ever used: the shipped fallback draws it, so it measures the same.
    Language::setLanguage("en");
    platform::TextField field;
    field.setText("Quorvane H₂O →");
    EXPECT_EQ(field.missingGlyphs(), 0);
    auto fallback = G::makeText("Quorvane H₂O →", 12, Language::FONTx_fallback, 0);
    fallback->setAutoSize(platform::TextField::AUTO_SIZE_NONE);
    EXPECT_DOUBLE_EQ(field.textWidth(), fallback->textWidth());
}

TEST_F(TextGlyphs, WhatAFontLacksIsDrawnByTheLanguagesFallbackInItsOrder) {
    // Quicksand has no arrows and no degree Celsius sign: in English they come
    // from the shipped sans (not from whichever shipped font sorts first, a
    // pixel font, say); in Japanese from the language's own font first.
    auto width = [](const std::string& text, const std::string& font) {
        return G::makeText(text, 24, font, 0)->textWidth();
    };
    for (const std::string symbol : {"→", "↓", "℃"}) {
        SCOPED_TRACE(symbol);
        Language::setLanguage("en");
        EXPECT_DOUBLE_EQ(width(symbol, Language::FONTx_quicksand_thin), width(symbol, Language::FONTx_fallback));
        EXPECT_NE(width(symbol, Language::FONTx_quicksand_thin), width(symbol, Language::FONTx_modenine));
        Language::setLanguage("ja");
        EXPECT_DOUBLE_EQ(width(symbol, Language::FONTx_quicksand_thin),
                         G::makeText(symbol, 24 / Language::getFontScale(Language::FONTx_NotoSansJP),
                                     Language::FONTx_NotoSansJP, 0)
                             ->textWidth());
    }
    Language::setLanguage("en");
}

} // namespace
