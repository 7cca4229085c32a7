// The molecule pictures of the credits roll: the table they are drawn from,
// and one picture with its name.

#include <algorithm>
#include <cmath>

#include "shell/Language.h"
#include "levelselect/CongratsScreen.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "rules/Board.h"
#include "rules/LevelBoard.h"
#include "rules/PictureBonds.h"
#include "rules/Rules.h"
#include "shell/G.h"
#include "shell/Trace.h"

namespace {

// Only cells 0 to 9 on each axis are read, so a tile outside that square gets no atom.
constexpr int GRID = 10;

// The picture's bonds by the rules' scan of the same tiles, so that atom
// ids agree: each atom's partners by id, once per bond.
std::vector<rules::BondList> bondPicture(const LevelData& level) {
    // The puzzle state lives only for this call; the bond lists are copied out in the order of
    // state.atoms, and that position serves as the atom id in addMolecule.
    rules::PuzzleState state = rules::Rules::initialState(*rules::LevelBoard::make(level));
    rules::PictureBonds::bondCreditsPicture(state);
    std::vector<rules::BondList> partners;
    for (const rules::Atom& atom : state.atoms) partners.push_back(atom.bonds);
    return partners;
}

} // namespace

// If the list can't be loaded, the error is traced and both tables stay as they were. Refused
// lines are traced too, but the accepted ones are still used.
void CongratsScreen::initMolecules() {
    std::string text;
    try {
        text = platform::Assets::getText(std::string(MOLECULE_LIST_filename));
    } catch (const platform::Error& e) {
        Trace::line("CongratsScreen.initMolecules", e.what());
        return;
    }
    MoleculeTable table = MoleculeTable::parse(text);
    for (const std::string& line : table.refused) Trace::line("CongratsScreen.initMolecules", line);
    molecules = std::move(table.molecules);
    allMoleculesList = std::move(table.keys);
}

// Places one picture below the last, with addPosition as the running bottom edge, so calls must
// come in display order. An unknown key or a level without tiles adds nothing and leaves
// addPosition alone.
void CongratsScreen::addMolecule(const std::string& key) {
    const LevelData* level = molecules.find(key);
    if (!level || !level->tiles) return;

    auto container = std::make_shared<platform::Sprite>();
    auto bonds = std::make_shared<Bonds>();
    container->addChild(bonds->shape);

    std::vector<std::shared_ptr<Atom>> atoms;
    for (int x = 0; x < GRID; ++x) {
        for (int y = 0; y < GRID; ++y) {
            const int code = level->tiles->get(x, y);
            if (!rules::Board::isAtomTile(code)) continue;
            auto atom = std::make_shared<Atom>(nullptr, x * G::TW, y * G::TW, code);
            // The id is the atom's index, counted column by column: atoms at (0,3) and (1,0) get 0
            // and 1. Another loop order would pair atoms with the wrong lists in partners.
            atom->id = static_cast<int>(atoms.size());
            atom->makeGraphic();
            atoms.push_back(atom);
            container->addChild(atom->sprite);
        }
    }
    MoleculeData molecule(container, atoms, bonds);
    molecule.partners = bondPicture(*level);
    molecule.partners.resize(atoms.size()); // one list per atom, whatever the scan found
    double r2 = 0;
    if (!atoms.empty()) {
        // Moves the atoms so that their mean lies on the container's origin. Two atoms in adjacent
        // columns go from x = 0 and TW to -TW/2 and TW/2.
        double meanX = 0, meanY = 0;
        for (const auto& atom : atoms) {
            meanX += atom->x;
            meanY += atom->y;
        }
        meanX /= static_cast<double>(atoms.size());
        meanY /= static_cast<double>(atoms.size());
        for (const auto& atom : atoms) {
            atom->x -= meanX;
            atom->y -= meanY;
            molecule.local.emplace_back(atom->x, atom->y);
            atom->sprite->setX(atom->x);
            atom->sprite->setY(atom->y);
            r2 = std::max(r2, atom->x * atom->x + atom->y * atom->y);
            if (G::devMode)
                atom->initElectrons(atom->maxBonds - molecule.partners[static_cast<size_t>(atom->id)].size());
        }
    }
    // Half a tile is added because r2 measures atom centres. A lone atom has r2 = 0 and takes a
    // fixed radius instead.
    const double r = atoms.size() == 1 ? 1.5 * G::TW : std::sqrt(r2) + 0.5 * G::TW;

    // The circle ends padding / 2 left of the layout's middle and the label starts padding / 2
    // right of it.
    container->setX(G::LAYOUT_SIZE / 2 - r - padding / 2);
    // With addPosition 100, padding 20 and r 50, the centre is at 170 and the next picture starts
    // from 220.
    container->setY(addPosition + padding + r);
    addPosition = container->y() + r;

    const std::string name = key == "MOLECULE_HELIUM" ? "CREDITS_HELIUM" : key;
    auto label = G::makeText(Language::getString(name), 40, Language::getFontThin(), 0x000000, std::nullopt, "left");
    label->setX(r + padding);
    label->setY(-label->height() / 2);
    container->addChild(label);

    container->setBlendMode("layer");
    moleculesAdded.push_back(std::move(molecule));
    // The picture's whole turn, and its name beside it.
    const double height = std::max(2 * r, label->height());
    addItem(container, container->x() - r, container->y() - height / 2, r + label->x() + label->width(), height);
}
