#pragma once

#include <memory>
#include <vector>

#include "engine/Entity.h"
#include "puzzle/AtomPair.h"
#include "rules/BondList.h"

namespace platform {
class Shape;
}

class Atom;
class CornerPiece;
class Level;

// Draws every bond of the level as lines between atom centres, animates the
// bonds that appear, double or break during a step, and decides where each
// atom's free-electron markers go when bonds change. It keeps no bonds of its
// own: in a level it draws those the level shows (`Level::bondsOf`), which
// are the rules'.
class Bonds : public net::reruveruz::Entity {
public:
    Bonds();

    void render() override;
    // Draws the bonds among these atoms only (screens outside a level, which
    // bond their pictures themselves): `partners[i]` lists the partners of
    // the atom of id i by id, once per bond, and the atom of id i is
    // `atoms[i]`.
    void renderThese(const std::vector<Atom*>& atoms, const std::vector<rules::BondList>& partners);

    // The start of a step that the level accepted, after the atoms lost the
    // bonds it cuts: markers aim where they are, the used pieces blink, and
    // the markers of every atom get their new directions.
    void updateBonds(const std::vector<AtomPair>& formed, const std::vector<AtomPair>& doubled,
                     const std::vector<AtomPair>& killed, const std::vector<CornerPiece*>& used);

    static double getT(double t, double start, double end);
    // (b − a) brought into (−π, π].
    static double angleDiffRad(double a, double b);

    // Chooses every marker's target for one atom, whose bonds as shown are
    // `bonds`; `reverse` plays a step backwards (undo).
    static void animateElectrons(Atom& atom, const rules::BondList& bonds, const std::vector<AtomPair>& formed,
                                 const std::vector<AtomPair>& doubled, const std::vector<AtomPair>& killed,
                                 bool reverse = false);
    // The direction of the first free electron.
    static double findAngle(const Atom& atom, const rules::BondList& bonds, const std::vector<Atom*>& a,
                            const std::vector<Atom*>& b, int n);
    // Brings a hidden marker into play pointing at `other`.
    static void showElectron(Atom& atom, Atom* other);
    static void addOtherToList(const Atom* atom, const std::vector<AtomPair>& pairs, std::vector<Atom*>& list);

    std::vector<AtomPair> formedBonds;
    std::vector<AtomPair> doubledBonds;
    std::vector<AtomPair> killedBonds;
    bool transitioning = false;
    std::shared_ptr<platform::Shape> shape;

private:
    // Draws the bonds of `atoms`, in that order, with the atoms and their
    // partners looked up by id as in `renderThese`.
    void draw(const std::vector<Atom*>& atoms, const std::vector<Atom*>& byId,
              const std::vector<rules::BondList>& partners, Level* level);

    // The level's atoms in list order and by id, and their bonds as shown,
    // gathered afresh each frame.
    std::vector<Atom*> order_;
    std::vector<Atom*> byId_;
    std::vector<rules::BondList> partners_;
};
