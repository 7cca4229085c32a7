// Molecule names and science facts: reading the science text, handing each
// campaign level its fact, and formula helpers.
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "data/LevelData.h"
#include "data/LevelText.h"

namespace {

// Helium formulas share the single key "He", whatever else they contain, so lookups test for it
// before they use the formula as a key.
bool containsHelium(std::string_view formula) {
    return formula.find("He") != std::string_view::npos;
}

// The folder of the running executable, so that assets are found whatever the working directory
// is: "/opt/game/run" gives "/opt/game". Falls back to "." when the link cannot be read.
std::string programFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    // readlink writes no terminating zero, so the string is built from the returned length.
    const std::string exe(path, static_cast<std::size_t>(length));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// One molecule as the science text gives it: the formula is still as written, not yet in Hill
// order, and pattern is empty when the name has no "[".
struct ScienceEntry {
    std::string formula;
    std::string name;
    std::optional<std::string> pattern;
    std::vector<std::string> facts;
};

// "formula:name[pattern]" then one fact id per line; "#" lines are comments.
std::optional<ScienceEntry> parseEntry(std::string_view entry) {
    const std::vector<std::string> lines = LevelText::split(entry, "\n");
    const std::vector<std::string> head = LevelText::split(lines[0], ":");
    // A first line without a ":" names no molecule; the entry is skipped.
    if (head.size() < 2) {
        return std::nullopt;
    }
    ScienceEntry parsed;
    parsed.formula = LevelText::trim(head[0]);
    const std::string& nameText = head[1];
    const std::size_t bracket = nameText.find('[');
    if (bracket != std::string::npos) {
        const std::size_t close = nameText.find(']', bracket + 1);
        // For "Water[ab]" the brackets are at 5 and 8, so 8 - 5 - 1 = 2 characters are taken.
        // Without a closing bracket the pattern runs to the end of the text.
        parsed.pattern = nameText.substr(bracket + 1, close == std::string::npos ? std::string::npos : close - bracket - 1);
        parsed.name = LevelText::trim(std::string_view(nameText).substr(0, bracket));
    } else {
        parsed.name = LevelText::trim(nameText);
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string fact = LevelText::trim(lines[i]);
        // The line is trimmed first, so an indented "#" line is a comment too and a line of blanks
        // is no fact.
        if (!fact.empty() && fact[0] != '#') {
            parsed.facts.push_back(fact);
        }
    }
    return parsed;
}

// Starts the count for a formula at 1. A formula already listed is left alone, since setting it
// again would throw away what assignCampaignFacts has added.
void noteNotEnoughFacts(const std::string& formula) {
    if (!LevelData::notEnoughFacts.contains(formula)) {
        LevelData::notEnoughFacts.set(formula, 1);
    }
}

// Levels that make the same molecule get its facts in file order, one each
// in reading order of the layout, starting again when they run out; bonus
// levels get their own numbered facts.
void assignCampaignFacts() {
    if (LevelData::levelPacks.size() < 2 || !LevelData::levelPacks[1]->layout) {
        return;
    }
    const LevelDataLevelPack& pack = *LevelData::levelPacks[1];
    const CellGrid& layout = *pack.layout;
    int bonusNumber = 1;
    for (int y = 0; y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            const int n = layout.get(x, y);
            // Skipping a level that already has a record means a number placed twice in the layout
            // uses up one fact only.
            if (n == 0 || LevelData::specificLevelFacts.contains(n)) {
                continue;
            }
            // The bottom bonusLevelsHeight rows hold the bonus levels: with a height of 20 and 3
            // bonus rows these are y = 17 to 19. They are numbered in reading order and need no
            // molecule, so this comes before the range check on levels.
            if (y >= layout.height() - pack.bonusLevelsHeight) {
                auto record = std::make_shared<LevelDataFact>("", "", "FACT_BONUS_" + std::to_string(bonusNumber++));
                record->bonus = true;
                LevelData::specificLevelFacts.set(n, record);
                continue;
            }
            if (n < 0 || static_cast<std::size_t>(n) >= LevelData::levels.size()) {
                continue;
            }
            std::string formula = LevelData::levels[static_cast<std::size_t>(n)]->atomCounts;
            if (containsHelium(formula)) {
                formula = "He";
            }
            // Counts the levels from the first shortage on. With 2 facts and 5 levels of one
            // formula, the third level enters it with 1 and the next two raise it to 3.
            if (int* count = LevelData::notEnoughFacts.find(formula)) {
                ++*count;
            }
            const std::string* name = LevelData::moleculeNames.find(formula);
            if (!name) {
                noteNotEnoughFacts(formula);
                continue;
            }
            const std::shared_ptr<LevelDataFact>* found = LevelData::moleculeFacts.find(*name);
            if (!found) {
                continue;
            }
            // A reference into the shared record, so that seen carries over from one level to the
            // next that makes this molecule.
            LevelDataFact& molecule = **found;
            if (!LevelData::ambiguousMolecules.contains(formula)) {
                const std::vector<std::string>& facts = LevelData::scienceFacts[*name];
                // The facts are used up: note the shortage and start again at the first. A
                // molecule without facts comes here each time and gets an empty fact id.
                if (molecule.seen >= static_cast<int>(facts.size())) {
                    noteNotEnoughFacts(formula);
                    molecule.seen = 0;
                }
                const std::string fact = facts.empty() ? "" : facts[static_cast<std::size_t>(molecule.seen)];
                // Each level gets a record of its own; the one in moleculeFacts stays without a
                // chosen fact and serves getFactData as the general answer.
                LevelData::specificLevelFacts.set(n, std::make_shared<LevelDataFact>(*name, molecule.formula, fact));
            } else {
                // Several molecules share this formula, so neither name nor fact can be settled
                // here. Only the running position is kept, and it is not wrapped as it is above.
                auto record = std::make_shared<LevelDataFact>("", "", "");
                record->ambiguous = true;
                record->factIndex = molecule.seen;
                LevelData::specificLevelFacts.set(n, record);
            }
            ++molecule.seen;
        }
    }
}

// The formula of level n, or of the editor's level for n = 0 (parsed again
// from its own text first, so that the formula is current).
std::optional<std::string> formulaOf(int n, LevelData* editorLevel) {
    if (n == 0) {
        if (!editorLevel) {
            return std::nullopt;
        }
        editorLevel->fromString(editorLevel->toString());
        return editorLevel->atomCounts;
    }
    if (n < 0 || static_cast<std::size_t>(n) >= LevelData::levels.size()) {
        return std::nullopt;
    }
    return LevelData::levels[static_cast<std::size_t>(n)]->atomCounts;
}

} // namespace

// An existing but empty file also gives an empty text, so callers tell it from a missing one by
// `found`. A set assetFolder takes precedence over the program's folder.
std::string LevelData::readAssetText(const std::string& path, bool& found) {
    const std::string folder = assetFolder.empty() ? programFolder() : assetFolder;
    std::ifstream file(folder + "/" + path, std::ios::binary);
    found = static_cast<bool>(file);
    if (!found) {
        return "";
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void LevelData::loadScienceFacts() {
    bool found = false;
    const std::string text = readAssetText(FACTS_filename, found);
    // Without the file no level has a fact, which the results view copes
    // with; losing the whole level pack over it would not be.
    loadScienceFactsFrom(found ? text : "");
}

// Rebuilds the fact tables from scratch. Clearing specificLevelFacts matters most:
// assignCampaignFacts skips levels that already have a record, so old ones would survive a reload.
void LevelData::loadScienceFactsFrom(std::string_view text) {
    scienceFacts.clear();
    moleculeNames.clear();
    moleculeFacts.clear();
    specificLevelFacts.clear();
    notEnoughFacts.clear();
    ambiguousMolecules.clear();
    moleculeCheck.clear();

    const std::string normalised = LevelText::normalise(text);
    if (!normalised.empty()) {
        for (const std::string& section : LevelText::splitSections(normalised)) {
            const std::optional<ScienceEntry> entry = parseEntry(section);
            if (!entry) {
                continue;
            }
            if (entry->pattern) {
                moleculeCheck.set(entry->name, *entry->pattern);
            }
            // Levels are looked up by their atomCounts, so the table key has to be in that same
            // normal form: "CH3OH" is stored under "CH4O".
            const std::string formula = toHillSystem(entry->formula);
            // The second molecule with a formula makes it ambiguous and starts the list with both
            // names; later ones are appended. This has to look before the set below replaces the
            // earlier name.
            if (const std::string* earlier = moleculeNames.find(formula)) {
                if (std::vector<std::string>* names = ambiguousMolecules.find(formula)) {
                    names->push_back(entry->name);
                } else {
                    ambiguousMolecules.set(formula, {*earlier, entry->name});
                }
            }
            moleculeNames.set(formula, entry->name);
            // Entries that repeat a name keep the first one's formula for display, while their
            // facts are added to the same list.
            if (!moleculeFacts.contains(entry->name)) {
                moleculeFacts.set(entry->name, std::make_shared<LevelDataFact>(entry->name, entry->formula));
            }
            std::vector<std::string>& facts = scienceFacts[entry->name];
            facts.insert(facts.end(), entry->facts.begin(), entry->facts.end());
        }
    }
    // Comes last because it needs the complete names, facts and ambiguities. It runs for an empty
    // text too, since bonus levels get their fact ids without it.
    assignCampaignFacts();
}

// Prefers the record assigned to the level at loading, then falls back to the formula. Level 0,
// the editor's level, has no lasting assignment and goes by its current formula each time. Null
// means that nothing is known about the molecule.
std::shared_ptr<LevelDataFact> LevelData::getFactData(int n, LevelData* editorLevel) {
    if (n != 0) {
        if (const std::shared_ptr<LevelDataFact>* assigned = specificLevelFacts.find(n)) {
            return *assigned;
        }
    }
    std::optional<std::string> formula = formulaOf(n, editorLevel);
    if (!formula) {
        return nullptr;
    }
    if (containsHelium(*formula)) {
        formula = "He";
    }
    if (ambiguousMolecules.contains(*formula)) {
        auto record = std::make_shared<LevelDataFact>("", "", "");
        record->ambiguous = true;
        return record;
    }
    const std::string* name = moleculeNames.find(*formula);
    if (!name) {
        return nullptr;
    }
    // This is the shared record of the molecule, not a copy: it carries the name and formula but
    // no particular fact.
    const std::shared_ptr<LevelDataFact>* record = moleculeFacts.find(*name);
    return record ? *record : nullptr;
}

// Adds up the atoms of a formula and writes them in the order C, H, N, O, P, S. "CH3OH" counts C
// 1, H 1 + 2 + 1 = 4 and O 1, which gives "CH4O".
std::string LevelData::toHillSystem(std::string_view formula) {
    const std::string text = LevelText::trim(formula);
    if (containsHelium(text)) {
        return "He";
    }
    // The counter below does not understand brackets, so the bracketed formulas are matched whole.
    // Counted there, "(NH)2" would apply the 2 to the bracket and come out as "HN".
    if (text == "(NH)2") {
        return "H2N2";
    }
    if (text == "(CONH2)2") {
        return "C2H4N2O2";
    }
    if (text == "CO(NH2)2") {
        return "CH4N2O";
    }
    // Elements are single characters and counts single digits: "H12" is
    // one hydrogen, plus nothing for the 1, plus one for the 2.
    std::array<int, 256> counts{};
    int current = -1;
    for (const char c : text) {
        if (c >= '1' && c <= '9') {
            if (current >= 0) {
                // The letter itself has already counted one atom, so a digit adds one less than
                // its value.
                counts[static_cast<std::size_t>(current)] += c - '1';
            }
        } else {
            // Goes through unsigned char because a negative char would index outside the array.
            current = static_cast<unsigned char>(c);
            ++counts[static_cast<std::size_t>(current)];
        }
    }
    std::string out;
    // Characters other than these six are counted above but do not reach the result.
    for (const char element : std::string_view("CHNOPS")) {
        const int count = counts[static_cast<unsigned char>(element)];
        if (count == 0) {
            continue;
        }
        out += element;
        if (count >= 2) {
            out += std::to_string(count);
        }
    }
    return out;
}

std::string LevelData::trim(std::string_view text) {
    return LevelText::trim(text);
}

// Compares with the atom totals of several equal molecules, such as H4O2 for two H2O or H6N2 for
// two NH3. The match is on exact text, so atomCounts must list hydrogen first. For n = 0 the
// editor's level is parsed again as a side effect.
bool LevelData::isMultipleMolecules(int n, LevelData* editorLevel) {
    const std::optional<std::string> formula = formulaOf(n, editorLevel);
    if (!formula) {
        return false;
    }
    return containsHelium(*formula) || *formula == "H4" || *formula == "H4O2" || *formula == "H6O3" ||
           *formula == "H8O4" || *formula == "H6N2";
}

// Joins the ids with dots and none at the ends: "a" and "b" give "a.b", and an empty list gives an
// empty text.
std::string LevelData::moleculeIDArrayToString(const std::vector<std::string>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        out += (i > 0 ? "." : "") + ids[i];
    }
    return out;
}
