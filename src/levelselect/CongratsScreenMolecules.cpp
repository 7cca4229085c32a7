// The molecule pictures of the credits roll: the table they are drawn from,
// and one picture with its name.

#include <algorithm>
#include <cmath>

#include "shell/Language.h"
#include "engine/IntMath.h"
#include "levelselect/CongratsScreen.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Shape.h"
#include "platform/Sprite.h"
#include "platform/TextField.h"
#include "puzzle/Atom.h"
#include "puzzle/Bonds.h"
#include "puzzle/rules/Board.h"
#include "shell/G.h"
#include "shell/Trace.h"

using net::reruveruz::roundHalfUp;

namespace {

constexpr int GRID = 10;

// Bonds between orthogonal neighbours, filled greedily: atoms with fewer
// places first, each preferring partners with more. A pair met again in a
// later sweep gets a double or triple bond. Phosphorus and sulphur (five
// and six places) take part in none. The partners of atoms[i] by id (their
// place in the list), once per bond.
std::vector<rules::BondList> bondNeighbours(const std::vector<std::shared_ptr<Atom>>& atoms) {
    std::vector<rules::BondList> partners(atoms.size());
    auto hasRoom = [&partners](const Atom& atom) {
        return partners[static_cast<size_t>(atom.id)].size() < atom.maxBonds;
    };
    for (int capacity = 1; capacity <= 4; ++capacity) {
        for (const auto& a : atoms) {
            if (a->maxBonds != capacity) continue;
            for (int sweep = 0; sweep < 4 && hasRoom(*a); ++sweep) {
                for (int partner = 4; partner >= 1 && hasRoom(*a); --partner) {
                    for (const auto& b : atoms) {
                        if (!hasRoom(*a)) break;
                        if (b->maxBonds != partner || !hasRoom(*b)) continue;
                        if (roundHalfUp(std::abs(a->x - b->x) + std::abs(a->y - b->y)) != G::TW) continue;
                        partners[static_cast<size_t>(a->id)].push_back(b->id);
                        partners[static_cast<size_t>(b->id)].push_back(a->id);
                    }
                }
            }
        }
    }
    return partners;
}

} // namespace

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
            atom->id = static_cast<int>(atoms.size());
            atom->makeGraphic();
            atoms.push_back(atom);
            container->addChild(atom->sprite);
        }
    }
    MoleculeData molecule(container, atoms, bonds);
    molecule.partners = bondNeighbours(atoms);
    double r2 = 0;
    if (!atoms.empty()) {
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
    const double r = atoms.size() == 1 ? 1.5 * G::TW : std::sqrt(r2) + 0.5 * G::TW;

    container->setX(SIZE / 2 - r - padding / 2);
    container->setY(addPosition + padding + r);
    addPosition = container->y() + r;

    const std::string name = key == "MOLECULE_HELIUM" ? "CREDITS_HELIUM" : key;
    auto label = G::makeText(Language::getString(name), 40, Language::getFontThin(), 0x000000, std::nullopt, "left");
    label->setX(r + padding);
    label->setY(-label->height() / 2);
    container->addChild(label);

    container->setBlendMode("layer");
    content->addChild(container);
    thingsAdded.push_back(container);
    moleculesAdded.push_back(std::move(molecule));
}
