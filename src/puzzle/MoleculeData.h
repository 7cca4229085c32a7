#pragma once

#include <memory>
#include <vector>

#include "platform/Point.h"
#include "rules/BondList.h"

class Atom;
class Bonds;

namespace platform {
class Sprite;
}

// A molecule drawn as a picture outside a level: its container, its atoms
// (whose pictures are the container's children) and the bonds entity that
// draws the lines between them under the atoms. `local` holds each atom's
// resting place relative to the picture's centre, in the order of `atoms`.
// An atom's id is its place in `atoms`; the picture bonds its atoms itself,
// into `partners`.
struct MoleculeData {
    MoleculeData(std::shared_ptr<platform::Sprite> container, std::vector<std::shared_ptr<Atom>> atoms,
                 std::shared_ptr<Bonds> bonds)
        : container(std::move(container)), atoms(std::move(atoms)), bonds(std::move(bonds)) {
        for (const auto& atom : this->atoms) atomList.push_back(atom.get());
    }

    std::shared_ptr<platform::Sprite> container;
    std::vector<std::shared_ptr<Atom>> atoms;
    std::shared_ptr<Bonds> bonds;
    // The same atoms as plain pointers, as the bonds entity draws them.
    std::vector<Atom*> atomList;
    // Each atom's partners by id, once per bond, in the order of `atoms`.
    std::vector<rules::BondList> partners;
    std::vector<platform::Point> local;
};
