// Every molecule of the shipped molecule table as the attract mode's slides
// and the credits roll show it: every electron paired, the bond orders the
// molecule has, its own name on the slide's card, and room for it to turn
// between the title and the card.
#include "shell/expo_fixture.h"

#include <algorithm>
#include <functional>
#include <map>

#include "levelselect/CongratsScreen.h"
#include "levelselect/ResultsScreen.h"
#include "platform/BitmapData.h"
#include "puzzle/Atom.h"
#include "rules/MoleculeChecker.h"

using namespace expotest;

namespace {

// The bonds above single ones that each molecule has, worked out from its
// chemistry rather than from any picture: the two elements in alphabetical
// order, "=" for a double bond and "#" for a triple one. A molecule not
// listed has single bonds only.
const std::map<std::string, std::vector<std::string>> MULTIPLE_BONDS = {
    {"MOLECULE_OXYGEN", {"O=O"}},
    {"MOLECULE_NITROGEN", {"N#N"}},
    {"MOLECULE_DIAZENE", {"N=N"}},
    {"MOLECULE_NITROXYL", {"N=O"}},
    {"MOLECULE_NITROUS_ACID", {"N=O"}},
    {"MOLECULE_ETHYLENE", {"C=C"}},
    {"MOLECULE_ACETYLENE", {"C#C"}},
    {"MOLECULE_DIACETYLENE", {"C#C", "C#C"}},
    {"MOLECULE_CARBON_DIOXIDE", {"C=O", "C=O"}},
    {"MOLECULE_FORMALDEHYDE", {"C=O"}},
    {"MOLECULE_FORMIC_ACID", {"C=O"}},
    {"MOLECULE_CARBONIC_ACID", {"C=O"}},
    {"MOLECULE_ACETALDEHYDE", {"C=O"}},
    {"MOLECULE_ACETIC_ACID", {"C=O"}},
    {"MOLECULE_METHYL_FORMATE", {"C=O"}},
    {"MOLECULE_ACETONE", {"C=O"}},
    {"MOLECULE_KETENE", {"C=C", "C=O"}},
    {"MOLECULE_GLYOXAL", {"C=O", "C=O"}},
    {"MOLECULE_OXALIC_ACID", {"C=O", "C=O"}},
    {"MOLECULE_HYDROGEN_CYANIDE", {"C#N"}},
    {"MOLECULE_CYANOGEN", {"C#N", "C#N"}},
    {"MOLECULE_CYANOACETYLENE", {"C#C", "C#N"}},
    {"MOLECULE_ACETONITRILE", {"C#N"}},
    {"MOLECULE_FORMAMIDE", {"C=O"}},
    {"MOLECULE_UREA", {"C=O"}},
    {"MOLECULE_GLYCINE", {"C=O"}},
    {"MOLECULE_PHOSPHORIC_ACID", {"O=P"}},
    {"MOLECULE_PHOSPHOROUS_ACID", {"O=P"}},
    {"MOLECULE_HYPOPHOSPHOROUS_ACID", {"O=P"}},
    {"MOLECULE_SULFURIC_ACID", {"O=S", "O=S"}},
    {"MOLECULE_SULFUR_TRIOXIDE", {"O=S", "O=S", "O=S"}},
    {"MOLECULE_SULFAMIC_ACID", {"O=S", "O=S"}},
    {"MOLECULE_METHANESULFONIC_ACID", {"O=S", "O=S"}},
    {"MOLECULE_DIMETHYL_SULFONE", {"O=S", "O=S"}},
    {"MOLECULE_PEROXYMONOSULFURIC_ACID", {"O=S", "O=S"}},
};

// The picture's bonds above single ones, written as above.
std::vector<std::string> multipleBonds(const rules::PuzzleState& state) {
    static const char* const letters[] = {"He", "H", "O", "N", "C", "P", "S"};
    std::vector<std::string> found;
    for (const rules::Atom& a : state.atoms) {
        for (const rules::Atom& b : state.atoms) {
            const int order = a.bonds.count(b.id);
            if (b.id <= a.id || order < 2) continue;
            std::string first = letters[a.maxBonds], second = letters[b.maxBonds];
            if (second < first) std::swap(first, second);
            found.push_back(first + (order == 2 ? "=" : "#") + second);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class MoleculePictures : public ExpoTest {
protected:
    void SetUp() override {
        ExpoTest::SetUp();
        // The shipped facts, which name each formula's molecule, and the
        // shipped table as it stands.
        copyShippedAsset("text/science.txt");
        writeMolecules(shippedKeys);
    }

    // Every electron paired, the molecule check names the molecule, and the
    // bonds have the molecule's orders.
    static void expectWhole(const std::string& key, const rules::PuzzleState& state) {
        for (const rules::Atom& atom : state.atoms) EXPECT_EQ(atom.freeElectrons(), 0) << "atom " << atom.id;
        const LevelData* level = AttractMode::molecules().find(key);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(rules::MoleculeChecker::choose(state, level->atomCounts, rules::MoleculeTables::registry()).name,
                  key);
        auto expected = MULTIPLE_BONDS.count(key) ? MULTIPLE_BONDS.at(key) : std::vector<std::string>{};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(multipleBonds(state), expected);
    }

    // Shows each slide of the table once, in order, from the first.
    void forEverySlide(const std::function<void(const std::string& key, Level&, ResultsScreen&)>& check) {
        AttractMode* a = attract();
        ASSERT_NE(a, nullptr);
        std::vector<std::string> shown;
        while (a->currentPreview && std::find(shown.begin(), shown.end(), shownKey()) == shown.end()) {
            shown.push_back(shownKey());
            SCOPED_TRACE(shown.back());
            auto* results = dynamic_cast<ResultsScreen*>(a->currentPreview->results.get());
            ASSERT_NE(results, nullptr);
            check(shown.back(), *a->currentPreview, *results);
            a->addNextMolecule();
        }
        // All but helium, which starts the list again.
        EXPECT_EQ(shown.size(), shippedKeys.size() - 1);
    }
};

TEST_F(MoleculePictures, EverySlideShowsItsMoleculeWholeUnderItsOwnName) {
    startExpo();
    forEverySlide([](const std::string& key, Level& level, ResultsScreen& results) {
        expectWhole(key, level.state());
        EXPECT_EQ(results.moleculeName, key) << "never the mystery molecule";
        const auto* record = LevelData::moleculeFacts.find(key);
        ASSERT_TRUE(record && *record);
        EXPECT_EQ(results.moleculeFormula, (*record)->formula);
        const auto* facts = LevelData::scienceFacts.find(key);
        ASSERT_TRUE(facts && !facts->empty());
        EXPECT_EQ(results.fact, facts->front()) << "the molecule's first fact";
    });
}

TEST_F(MoleculePictures, EveryMoleculeOfTheCreditsIsWhole) {
    startExpo();
    CongratsScreen credits(false);
    for (const std::string& key : shippedKeys) {
        SCOPED_TRACE(key);
        credits.addMolecule(key);
        const MoleculeData& picture = credits.moleculesAdded.back();
        rules::PuzzleState state;
        for (const auto& atom : picture.atoms) {
            rules::Atom a;
            a.id = atom->id;
            a.maxBonds = atom->maxBonds;
            a.bonds = picture.partners.at(static_cast<size_t>(atom->id));
            state.atoms.push_back(a);
            state.order.push_back(static_cast<std::uint8_t>(a.id));
        }
        expectWhole(key, state);
    }
}

// Gliding to the board's centre and turning there, each slide's molecule
// keeps between the title and the card, inside the window.
TEST_F(MoleculePictures, EverySlideTurnsClearOfTheTitleAndTheCard) {
    bool first = true;
    for (auto [w, h] : {std::pair{970, 600}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        startExpo(w, h);
        const platform::Rectangle title = attract()->title->getBounds(stage.get());
        forEverySlide([&](const std::string&, Level& level, ResultsScreen& results) {
            ASSERT_TRUE(results.textSprite);
            const platform::Rectangle card = results.textSprite->getBounds(stage.get());
            ASSERT_GT(card.height, 0);
            auto clear = [&](const char* when) {
                for (const auto& atom : level.atoms) {
                    // The atom's disc as drawn now.
                    atom->render();
                    const platform::Rectangle r = atom->backgroundBitmap->getBounds(stage.get());
                    EXPECT_GT(r.y, title.y + title.height) << when;
                    EXPECT_LT(r.y + r.height, card.y) << when;
                    EXPECT_GE(r.x, 0) << when;
                    EXPECT_LE(r.x + r.width, w) << when;
                }
            };
            // Where the molecule starts its glide, and a whole turn at its end.
            results.update();
            clear("starting");
            // The glide's end: a lone molecule turns about the board's centre.
            ASSERT_EQ(results.molecules.size(), 1u);
            *results.molecules[0].center = {0, 0};
            for (int degrees = 0; degrees < 360; degrees += 15) {
                results.angle = degrees;
                results.update();
                clear("turning");
            }
        });
    }
}

} // namespace
