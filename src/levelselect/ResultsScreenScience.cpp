// The science card of the results view: which molecule, formula and fact a
// solved level earns, and the card that shows them.

#include <algorithm>
#include <cmath>

#include "data/LevelData.h"
#include "shell/Language.h"
#include "engine/FP.h"
#include "engine/utils/Utf8.h"
#include "levelselect/ResultsScreen.h"
#include "platform/Bitmap.h"
#include "platform/BitmapData.h"
#include "platform/TextField.h"
#include "platform/TextFormat.h"
#include "puzzle/Level.h"
#include "rules/MoleculeChecker.h"
#include "shell/G.h"

using net::reruveruz::FP;

namespace {

const std::string ERROR_NAME = "MOLECULE_ERROR";
const std::string ERROR_FACT = "FACT_ERROR";
const std::string HELIUM = "MOLECULE_HELIUM";
const std::string HYDROGEN = "MOLECULE_HYDROGEN";
constexpr uint32_t CARD_COLOR = 0xCCD6D6D6; // light grey at alpha 204

// An empty key in a record means no fact. As none rather than an empty string, it lets
// chooseScience look for another fact and makes the card leave the fact out.
std::optional<std::string> factKey(const std::string& key) {
    if (key.empty()) return std::nullopt;
    return key;
}

// Changes ASCII letters only, so the bytes of longer UTF-8 characters pass untouched. That is
// enough for the English level names it is compared with.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// Gives at least one part, even for an empty text, so scienceTitle may read the first and last id
// without a test. Neighbouring separators give an empty part between them.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// The text as code points; bytes that do not form UTF-8 pass one by one.
std::vector<char32_t> decode(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // Plain ASCII, a stray continuation byte, or a sequence cut off by the end of the text:
        // one byte is taken as it is, and nothing past the end is read.
        if (extra == 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits: 0xC3 0xA9 gives 3, then 3 * 64 + 41 = 233, which is
        // é.
        char32_t c = b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(b);
            // Steps over the lead byte alone, so a good character right after it is still read
            // whole.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string encode(const std::vector<char32_t>& codes) {
    std::string out;
    for (char32_t c : codes)
        net::reruveruz::utils::appendUtf8(out, c);
    return out;
}

// Languages that write "Hydrogen peroxide" rather than "Hydrogen Peroxide":
// every capital after the first letter, Latin-1 ones included (but not the
// multiplication sign between them), becomes small, and so do Cyrillic ones
// ("Вода и водород").
std::string lowerAfterFirst(const std::string& text) {
    std::vector<char32_t> codes = decode(text);
    for (size_t i = 1; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        // In these ranges the small letter lies 32 above the capital (H 72 to h 104, 0x410 to
        // 0x430). The marked Cyrillic capitals below lie 80 under theirs, as 0x401 to 0x451.
        if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215) || (c >= 0x410 && c <= 0x42F))
            codes[i] = c + 32;
        else if (c >= 0x400 && c <= 0x40F) // Ё and the other capitals with marks
            codes[i] = c + 80;
    }
    return encode(codes);
}

// Counts code points, not bytes, to agree with the indices that makeScienceText uses when it
// formats the formula's digits.
int characterCount(const std::string& text) { return static_cast<int>(decode(text).size()); }

// The last line has no following offset to measure against, so it runs to the end of the text. A
// line without an offset counts as empty.
int lineLength(const platform::TextField& field, int line) {
    const int start = field.getLineOffset(line);
    const int next = line + 1 < field.numLines() ? field.getLineOffset(line + 1) : field.length();
    return start < 0 ? 0 : next - start;
}

// Widths are whole pixels, so a later comparison with a set width must round up in the same way.
void setWidth(platform::TextField& field, double width) { field.setWidth(std::ceil(width)); }

} // namespace

// Each early return leaves scienceFactInitialised false, and makeScienceText() then builds no
// card.
void ResultsScreen::initScienceText() {
    if (G::trailerMode2 || !level) return;
    // A level outside the registry takes its fact from its own atoms.
    const std::shared_ptr<LevelDataFact> record = LevelData::getFactData(level->id, level->src.get());
    if (!record) return;

    const rules::PuzzleState& state = level->state();
    const rules::MoleculeTables tables = rules::MoleculeTables::registry();
    const std::string formula = level->src ? level->src->atomCounts : std::string();
    const ScienceChoice choice = chooseScience(
        *record, upper(level->label()),
        [&](const std::string& name) { return rules::MoleculeChecker::check(name, state, tables); },
        [&]() { return rules::MoleculeChecker::choose(state, formula, tables).name; });
    moleculeName = choice.moleculeName;
    moleculeFormula = choice.moleculeFormula;
    fact = choice.fact;
    scienceFactInitialised = true;
}

// Cases are tried in a fixed order: bonus levels, ambiguous formulas, then the record's own
// molecule, which is checked against the bonds and may at last be replaced by a list of several
// molecules. The level's bonds are reached only through `check` and `choose`, so the choice itself
// needs no Level.
ResultsScreen::ScienceChoice ResultsScreen::chooseScience(const LevelDataFact& record, const std::string& levelName,
                                                          const std::function<bool(const std::string&)>& check,
                                                          const std::function<std::optional<std::string>()>& choose) {
    ScienceChoice c{"", std::string(), std::nullopt};
    const ScienceChoice error{ERROR_NAME, std::nullopt, ERROR_FACT};

    // The name stays empty here, so a bonus level's card has a fact and no title.
    if (record.bonus) {
        c.fact = factKey(record.fact);
        if (levelName == "THE MONSTER" && check("MonsterWithHydrogen")) c.fact = "FACT_MONSTER";
        return c;
    }

    if (record.ambiguous) {
        const std::optional<std::string> name = choose();
        // No molecule could be named, so both the name and the fact become the error's.
        if (!name) return error;
        c.moleculeName = *name;
        const std::shared_ptr<LevelDataFact>* molecule = LevelData::moleculeFacts.find(*name);
        c.moleculeFormula = molecule && *molecule ? std::optional((*molecule)->formula) : std::nullopt;
        const std::vector<std::string>* facts = LevelData::scienceFacts.find(*name);
        if (facts && !facts->empty()) {
            const int count = static_cast<int>(facts->size());
            // Wraps an index of either sign into the list: with three facts, 3 gives 0 and -1
            // gives 2.
            c.fact = (*facts)[static_cast<size_t>(((record.factIndex % count) + count) % count)];
        }
        return c;
    }

    c = {record.name, record.formula, factKey(record.fact)};
    // A molecule's own record (a level outside the campaign, a slide of the
    // attract mode) names no fact of its own: the molecule's first fact.
    if (!c.fact) {
        const std::vector<std::string>* facts = LevelData::scienceFacts.find(record.name);
        if (facts && !facts->empty()) c.fact = facts->front();
    }
    // Comes after the search for a fact, so that a molecule whose pattern does not hold loses its
    // fact along with its name.
    if (LevelData::moleculeCheck.contains(c.moleculeName) && !check(c.moleculeName)) c = error;

    // Levels whose helium keeps company with other molecules name them all.
    if (c.moleculeName == HELIUM && check(HYDROGEN)) {
        if (levelName == "AYE")
            c = {HELIUM + ".MOLECULE_HYDROGEN_PEROXIDE." + HYDROGEN, std::nullopt, "FACT_AYE_H"};
        else if (levelName == "CORNERS")
            c = {HELIUM + ".MOLECULE_HYDRAZINE." + HYDROGEN, std::nullopt, "FACT_CORNERS_H"};
        else if (levelName == "DOUBLE-BLEACHED")
            c = {HELIUM + ".MOLECULE_TETRAOXIDANE." + HYDROGEN, std::nullopt, "FACT_DB_H"};
    } else if (levelName == "DOUBLE-BLEACHED" && check("PositiveTestForWater")) {
        c = {HELIUM + ".MOLECULE_TRIOXIDANE.MOLECULE_WATER", std::nullopt, "FACT_DB_H2O"};
    }
    return c;
}

std::string ResultsScreen::scienceTitle(const std::string& moleculeName, const std::optional<std::string>& formula,
                                        int* formulaStart) {
    if (formulaStart) *formulaStart = -1;
    // Whatever follows the error id is dropped, so it is looked up as a single id.
    const std::string name = moleculeName.starts_with(ERROR_NAME) ? ERROR_NAME : moleculeName;
    const std::vector<std::string> ids = split(name, '.');
    const size_t n = ids.size();

    std::string title;
    // The joining texts take at most four names; a longer list is shown as its raw ids.
    if (n > 4) {
        title = name;
    } else if (n == 1) {
        title = Language::getString(ids[0]);
    } else {
        std::vector<std::optional<std::string>> texts(4);
        for (size_t i = 0; i < n; ++i) texts[i] = Language::getString(ids[i]);
        // The number of ids ends the key: helium, hydrogen peroxide and hydrogen give
        // MOLECULE_MULTIANDHYDROGEN3, with the fourth text left as none.
        const std::string key = ids.back() == HYDROGEN ? "MOLECULE_MULTIANDHYDROGEN" : "MOLECULE_MULTI";
        title = Language::getString(key + std::to_string(n), texts[0], texts[1], texts[2], texts[3]);
    }
    // Done before the formula is added, or H2O would lose its capitals too.
    if (Language::getString("MOLECULE_MULTI_LOWERCASE") == "YES") title = lowerAfterFirst(title);

    if (formula && name != ERROR_NAME && formula->find(',') == std::string::npos) {
        // The 2 is for the colon and the space: "Water" has 5 characters, so in "Water: H2O" the
        // formula starts at 7.
        if (formulaStart) *formulaStart = characterCount(title) + 2;
        title += ": " + *formula;
    }
    return title;
}

void ResultsScreen::makeScienceText() {
    if (scienceFactInitialised) makeScienceText(std::nullopt);
    // The card moved: so does the room above it.
    if (level) {
        // Read only after the card is made, since the room depends on the card's top edge.
        // roomProgress_ is kept, so a glide under way carries on towards the new place.
        room_ = roomAboveCard();
        applyRoom();
    }
}

double ResultsScreen::cardScale() {
    // Laid out for a board ten tiles high, in the layout square, so that
    // the card, about 0.9 of the square wide, keeps inside the window.
    return G::layoutScale() * G::LAYOUT_SIZE / 10.0 / G::TW;
}

// The steps depend on their order: the language is set before the font and texts are fetched, the
// text boxes get their final widths before the card is measured, and the card is drawn before it
// is placed.
void ResultsScreen::makeScienceText(const std::optional<std::string>& languageCode) {
    if (!textSprite) return;

    const double a = cardScale();
    const double titleSize = std::ceil(30 * a);
    const double digitSize = std::ceil(20 * a);
    const double factSize = std::ceil(24 * a);
    // The language is switched for the whole game while the card is built, so no return may come
    // between here and the line that puts it back.
    const int languageBefore = Language::getLanguageIndex();
    if (languageCode) Language::setLanguage(*languageCode);
    const std::string font = Language::getFontThin();

    std::shared_ptr<platform::TextField> title;
    if (!moleculeName.empty()) {
        if (moleculeName.starts_with(ERROR_NAME)) moleculeName = ERROR_NAME;
        int formulaStart = -1;
        title = G::makeText(scienceTitle(moleculeName, moleculeFormula, &formulaStart), titleSize, font, 0x000000);
        if (formulaStart >= 0) {
            // Counts in a formula read as subscripts.
            const platform::TextFormat digits(font, digitSize, 0x000000u);
            const std::vector<char32_t> codes = decode(title->text());
            // Starts at the formula, so digits in the molecule's name keep their full size.
            for (size_t i = static_cast<size_t>(formulaStart); i < codes.size(); ++i)
                if (codes[i] >= '0' && codes[i] <= '9')
                    title->setTextFormat(digits, static_cast<int>(i), static_cast<int>(i) + 1);
        }
        title->setWordWrap(true);
        setWidth(*title, 450 * a);
        title->setAutoSize(platform::TextField::AUTO_SIZE_NONE);
        title->setHeight(title->textHeight() + 20);
        if (title->numLines() > 1) {
            const int linesAt450 = title->numLines();
            // A slightly wider box may save a second line; if it does, the title keeps it.
            setWidth(*title, 480 * a);
            if (title->numLines() > 1) {
                // Still wrapped: a narrower box balances the lines, unless it
                // needs more of them.
                setWidth(*title, 400 * a);
                if (title->numLines() > linesAt450) setWidth(*title, 450 * a);
            }
        }
    }

    std::shared_ptr<platform::TextField> factField;
    if (fact) {
        // Follows a title that was widened to 480, so both boxes have the same width.
        const double w0 = title && title->width() > std::ceil(450 * a) ? 480 : 450;
        factField = G::makeText(Language::getString(*fact), factSize, font, 0x000000);
        factField->setWordWrap(true);
        setWidth(*factField, w0 * a);
        factField->setAutoSize(platform::TextField::AUTO_SIZE_NONE);
        factField->setHeight(factField->textHeight() + 20);
        const int lines = factField->numLines();
        if (lines > 1) {
            // As with the title, 30 units more are tried first, and kept only if the fact then
            // fits on one line.
            setWidth(*factField, (w0 + 30) * a);
            if (factField->numLines() != 1) {
                setWidth(*factField, w0 * a);
                // A last line much shorter than the others is evened out by
                // narrowing the box while the line count holds.
                double sum = 0;
                for (int i = 0; i < lines - 1; ++i) sum += lineLength(*factField, i);
                // A fifth of the average length of the other lines: lines of 40, 40 and 6
                // characters give 8, so the last counts as short. There are at least two lines
                // here, so the divisor is not zero.
                const double shortLine = 0.2 * sum / (lines - 1);
                if (shortLine > lineLength(*factField, lines - 1)) {
                    double previous = w0;
                    for (double w : {w0 - 50, w0 - 100, w0 - 150}) {
                        setWidth(*factField, w * a);
                        // One step too narrow: back to the last width that kept the line count.
                        if (factField->numLines() > lines) {
                            setWidth(*factField, previous * a);
                            break;
                        }
                        // The limit shrinks with the box: 8 characters at 450 become about 7.1 at
                        // 400. Once the last line is longer than that, this width stays.
                        if (lineLength(*factField, lines - 1) > shortLine * w / w0) break;
                        previous = w;
                    }
                }
            }
        }
    }

    const double p = std::ceil(10 * a);
    const double gap = std::ceil(34 * a);
    int cardWidth = 0;
    int cardHeight = 0;
    // With neither text the card stays 0 by 0, which roomAboveCard takes as no card.
    if (title || factField) {
        const double widest = std::max(title ? title->width() : 0.0, factField ? factField->width() : 0.0);
        double content = 0;
        if (title) content += title->textHeight();
        if (title && factField) content += gap;
        if (factField) content += factField->textHeight();
        cardWidth = static_cast<int>(std::floor(0.5 + 2 * p + widest));
        // Rounded to the nearest pixel. With padding 10, gap 34 and texts 36 and 90 high, the card
        // is 20 + 36 + 34 + 90 = 180 high.
        cardHeight = static_cast<int>(std::floor(0.5 + 2 * p + content));
    }
    auto card = std::make_shared<platform::BitmapData>(cardWidth, cardHeight, true, CARD_COLOR);
    if (title) {
        textOffsetMatrix.identity();
        textOffsetMatrix.translate((cardWidth - title->width()) / 2, p);
        card->draw(*title, &textOffsetMatrix, nullptr, "", nullptr, true);
    }
    if (factField) {
        // The matrix is shared and still holds the title's offset, so it is cleared before the
        // fact's is set.
        textOffsetMatrix.identity();
        textOffsetMatrix.translate((cardWidth - factField->width()) / 2, title ? p + title->textHeight() + gap : p);
        card->draw(*factField, &textOffsetMatrix, nullptr, "", nullptr, true);
    }

    textSprite->setBitmapData(card);
    textSprite->setX(std::floor(0.5 + FP::width / 2.0 - cardWidth / 2.0));
    // The card's middle lies three quarters of the way down, on a whole pixel: in a window 600
    // high, a card of 180 has its top at 360.
    textSprite->setY(std::floor(0.5 + 0.75 * FP::height - cardHeight / 2.0));

    if (languageCode) Language::setLanguageIndex(languageBefore);
}
