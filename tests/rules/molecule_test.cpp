// Naming the molecule a solved level made.
#include <gtest/gtest.h>

#include "rules/MoleculeChecker.h"

namespace {

using rules::MoleculeChecker;

// A state of atoms given by letters (H O N C P S, 'e' for helium) and bonds
// by index pairs; a pair listed twice is a double bond.
rules::PuzzleState molecule(const std::string& letters, const std::vector<std::pair<int, int>>& bonds) {
    rules::PuzzleState s;
    for (char c : letters) {
        rules::Atom a;
        a.id = s.atomCount();
        a.maxBonds = std::string("eHONCPS").find(c);
        a.x = a.id;
        s.atoms.push_back(a);
        s.order.push_back(static_cast<std::uint8_t>(a.id));
    }
    for (auto [a, b] : bonds) {
        s.atom(a).bonds.push_back(b);
        s.atom(b).bonds.push_back(a);
    }
    return s;
}

struct PatternCase {
    const char* pattern;
    const char* atoms;
    std::vector<std::pair<int, int>> bonds;
    bool matches;
};

TEST(MoleculePattern, MatchesChainsAlongBonds) {
    const PatternCase cases[] = {
        {"C=O", "CO", {{0, 1}, {0, 1}}, true},
        {"O=C", "CO", {{0, 1}, {0, 1}}, true},
        {"C=O", "CO", {{0, 1}}, false},
        {"OCO", "CO", {{0, 1}}, false}, // no stepping straight back
        {"OCO", "OCO", {{0, 1}, {1, 2}}, true},
        {"CCC", "CCC", {{0, 1}, {1, 2}, {2, 0}}, true}, // a ring
        {"CCC", "CCC", {{0, 1}, {1, 2}}, true},
        {"CCC", "CC", {{0, 1}}, false},
        {"C!C=C", "CC", {{0, 1}}, true},
        {"C!C=C", "CC", {{0, 1}, {0, 1}}, false},
        {"!", "C", {}, false},
        {"C=", "CO", {{0, 1}, {0, 1}}, false},
        {"=CO", "CO", {{0, 1}}, true}, // "=" on the first step has no atom before it
        {"*H", "PH", {{0, 1}}, true},  // phosphorus matches only "*"
        {"NH", "SH", {{0, 1}}, false},
        {"eH", "eH", {}, false},       // helium's letter has two characters
        {"", "H", {}, true},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(MoleculeChecker::checkPattern(c.pattern, molecule(c.atoms, c.bonds)), c.matches)
            << c.pattern << " on " << c.atoms;
    }
}

class MoleculeNames : public testing::Test {
protected:
    OrderedMap<std::string, std::string> names;
    OrderedMap<std::string, std::string> patterns;
    OrderedMap<std::string, std::vector<std::string>> ambiguous;
    rules::MoleculeTables tables{names, patterns, ambiguous};

    void SetUp() override {
        names["H2O"] = "MOLECULE_WATER";
        names["He"] = "MOLECULE_HELIUM";
        names["CO2"] = "MOLECULE_CO2";
        patterns["MOLECULE_CO2"] = "O=C=O";
        names["C2H6O"] = "MOLECULE_ETHER";
        ambiguous["C2H6O"] = {"MOLECULE_ETHANOL", "MOLECULE_ETHER"};
        patterns["MOLECULE_ETHANOL"] = "CCO";
        patterns["MOLECULE_ETHER"] = "COC";
    }

    MoleculeChecker::Choice choose(const std::string& formula, const rules::PuzzleState& s) {
        return MoleculeChecker::choose(s, formula, tables);
    }
};

TEST_F(MoleculeNames, NamesAndErrors) {
    const rules::PuzzleState lone = molecule("HOH", {});
    // A name without a pattern is taken whatever the bonds.
    EXPECT_EQ(choose("H2O", lone).name, "MOLECULE_WATER");
    EXPECT_EQ(choose("CH4 He2", lone).name, "MOLECULE_HELIUM");
    EXPECT_EQ(choose("H3", lone).error, "unknown molecule H3");
    EXPECT_EQ(choose("CO2", molecule("OCO", {{0, 1}, {0, 1}, {1, 2}, {1, 2}})).name, "MOLECULE_CO2");
    const auto single = choose("CO2", molecule("OCO", {{0, 1}, {1, 2}}));
    EXPECT_FALSE(single.name);
    EXPECT_EQ(single.error, "Didn't make MOLECULE_CO2");
}

TEST_F(MoleculeNames, IsomersNeedExactlyOneMatch) {
    EXPECT_EQ(choose("C2H6O", molecule("CCO", {{0, 1}, {1, 2}})).name, "MOLECULE_ETHANOL");
    EXPECT_EQ(choose("C2H6O", molecule("COC", {{0, 1}, {1, 2}})).name, "MOLECULE_ETHER");
    const auto both = choose("C2H6O", molecule("CCOC", {{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_FALSE(both.name);
    EXPECT_EQ(both.error, "matches MOLECULE_ETHANOL and MOLECULE_ETHER");
    const auto none = choose("C2H6O", molecule("CCO", {}));
    EXPECT_EQ(none.error, "none of MOLECULE_ETHANOL, MOLECULE_ETHER");
    // An ambiguous formula is never read as helium.
    ambiguous["C He"] = {"MOLECULE_ETHANOL"};
    EXPECT_EQ(choose("C He", molecule("CCO", {{0, 1}, {1, 2}})).name, "MOLECULE_ETHANOL");
}

} // namespace
