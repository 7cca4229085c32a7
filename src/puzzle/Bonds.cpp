/*
 * Shows a step's bond changes in two parts that share the marker and bond lists: aiming each
 * atom's electron markers once, and redrawing the bond lines every frame. updateBonds freezes the
 * markers, keeps copies of the step's lists and has animateElectrons match markers to directions
 * for each atom. From then on, while transitioning is set, draw reads those copies and the level's
 * movementT to slide lines and to shrink or grow stubs. The marker code relies on an atom's
 * visible markers being the first electronsVisible entries of its electrons list, and every
 * reordering has to restore that. Angles are radians in level coordinates, and partner directions
 * for the end of a step come from toX and toY rather than x and y.
 */
#include "puzzle/Bonds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/GConstants.h"
#include "engine/IntMath.h"
#include "platform/Graphics.h"
#include "platform/Shape.h"
#include "puzzle/Atom.h"
#include "puzzle/CornerPiece.h"
#include "puzzle/Level.h"
#include "shell/G.h"

using net::reruveruz::roundHalfUp;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2 * std::numbers::pi;
// The sort key that puts a marker behind all the visible ones.
constexpr double HIDDEN = 1000000;

// Brings an angle into [0, 2π), negative ones too: −π/2 gives a floor of −1 and so becomes 3π/2.
// Sorting by angle only makes sense after this.
double wrap(double angle) { return angle - TWO_PI * std::floor(angle / TWO_PI); }

bool holds(const std::vector<AtomPair>& pairs, const Atom* x, const Atom* y) {
    for (const AtomPair& p : pairs)
        if (p.joins(x, y)) return true;
    return false;
}

// A direction the markers of one atom are matched to: a bond partner, or
// (atom null) a free direction.
struct Direction {
    Atom* atom = nullptr;
    // Angle in [0, 2π), the same range as the wrapped marker angles, so both lists can be sorted
    // and matched by position.
    double sortValue = 0;
};

// Orders markers by angle. The sort is stable, so the hidden ones, which share one key, keep their
// relative order at the back.
void sortMarkers(Atom& atom) {
    std::stable_sort(atom.electrons.begin(), atom.electrons.end(),
                     [](const std::unique_ptr<Electron>& a, const std::unique_ptr<Electron>& b) {
                         return a->angle < b->angle;
                     });
}

} // namespace

Bonds::Bonds() : Entity() {
    shape = std::make_shared<platform::Shape>();
    set_layer(5);
}

// Maps t to 0..1 across a window of the step, so getT(0.8, 0.6, 1) is 0.5. The two early returns
// also cover start equal to end, which would otherwise divide by zero.
double Bonds::getT(double t, double start, double end) {
    if (t <= start) return 0;
    if (t >= end) return 1;
    return std::clamp((t - start) / (end - start), 0.0, 1.0);
}

double Bonds::angleDiffRad(double a, double b) {
    // fmod leaves a value strictly between −2π and 2π, so one turn of either loop is enough. From
    // 0.1 to 6.2 the difference is 6.1, which becomes about −0.18: the short way round.
    double d = std::fmod(b - a, TWO_PI);
    while (d > PI) d -= TWO_PI;
    while (d <= -PI) d += TWO_PI;
    return d;
}

// Appends one entry per matching pair and does not clear the list first, so calls can be chained
// and a partner found in two pairs is listed twice.
void Bonds::addOtherToList(const Atom* atom, const std::vector<AtomPair>& pairs, std::vector<Atom*>& list) {
    for (const AtomPair& p : pairs) {
        if (p.a0 == atom)
            list.push_back(p.a1);
        else if (p.a1 == atom)
            list.push_back(p.a0);
    }
}

void Bonds::updateBonds(const std::vector<AtomPair>& formed, const std::vector<AtomPair>& doubled,
                        const std::vector<AtomPair>& killed, const std::vector<CornerPiece*>& used) {
    auto* level = dynamic_cast<Level*>(get_world());
    if (level) {
        // Aiming each marker from and to its present angle makes it stand still unless
        // animateElectrons re-aims it. This runs before the early return, so a step without bond
        // changes also drops the aims of the step before. Hidden markers get their sort key
        // wrapped into an ordinary angle here, which is why animateElectrons has to mark them as
        // hidden again.
        for (const auto& atom : level->atoms) {
            for (auto& e : atom->electrons) {
                e->angle = wrap(e->angle);
                e->angleFrom = ElectronAim::toAngle(e->angle);
                e->angleTo = ElectronAim::toAngle(e->angle);
            }
        }
    }
    formedBonds = formed;
    doubledBonds = doubled;
    killedBonds = killed;
    // Pieces light up even when no bond changed, and null entries are allowed.
    for (CornerPiece* piece : used)
        if (piece) piece->highlight = CornerPiece::highlightValue;
    if (formed.empty() && doubled.empty() && killed.empty()) return;
    transitioning = true;
    // The lifetime bond list lost the cut bonds when the rules cut them.
    if (level)
        for (const auto& atom : level->atoms)
            animateElectrons(*atom, level->bondsOf(atom->id), formed, doubled, killed);
}

void Bonds::showElectron(Atom& atom, Atom* other) {
    // The count doubles as the index of the first hidden marker. If every marker is already
    // visible there is none to bring in, and the atom is left unchanged.
    const int visible = atom.electronsVisible;
    if (visible < 0 || visible >= static_cast<int>(atom.electrons.size())) return;
    const double dx = roundHalfUp(other->x - atom.x);
    const double dy = roundHalfUp(other->y - atom.y);
    double d = std::atan2(dy, dx);
    if (d < 0) d += TWO_PI;
    Electron& marker = *atom.electrons[static_cast<size_t>(visible)];
    marker.angle = d;
    // Fully transparent but coming from a partner: animateElectrons tells this marker from the
    // truly hidden ones by that combination.
    marker.alpha = 0;
    marker.angleFrom = ElectronAim::toPartner(other);
    marker.angleTo = ElectronAim::unset();
    int h = visible;
    for (int i = 0; i < visible; ++i) {
        Electron& e = *atom.electrons[static_cast<size_t>(i)];
        e.angle = wrap(e.angle);
        if (e.angle < d) h = i;
    }
    if (h != visible) {
        auto moved = std::move(atom.electrons[static_cast<size_t>(visible)]);
        atom.electrons.erase(atom.electrons.begin() + visible);
        atom.electrons.insert(atom.electrons.begin() + h, std::move(moved));
    }
    ++atom.electronsVisible;
}

// Adds up the vectors to the partners in question and takes the direction of the sum. In the calls
// made here, a holds the partners being lost and b those being gained. Where the gained ones
// cancel out or are absent, it falls back to lost partners and then to present positions.
double Bonds::findAngle(const Atom& atom, const rules::BondList& bonds, const std::vector<Atom*>& a,
                        const std::vector<Atom*>& b, int n) {
    double dx = 0, dy = 0;
    bool spread = true;
    // Opposite partners cancel to nearly nothing, and the direction of such a remainder would be
    // noise, so sums within 0.1 on both axes count as zero.
    auto zero = [&] { return dx > -0.1 && dx < 0.1 && dy > -0.1 && dy < 0.1; };
    auto targets = [&](const Atom* o) {
        dx += o->toX - atom.toX;
        dy += o->toY - atom.toY;
    };
    auto current = [&](const Atom* o) {
        dx += o->x - atom.x;
        dy += o->y - atom.y;
    };
    for (const Atom* o : b) targets(o);
    if (zero()) {
        // Partners that are no longer bonded at all leave an open side, so without spread the
        // first free electron points straight at it.
        spread = false;
        for (const Atom* o : a)
            if (!bonds.contains(o->id)) targets(o);
    }
    if (zero()) {
        spread = true;
        for (const Atom* o : a) targets(o);
    }
    if (zero()) {
        spread = true;
        for (const Atom* o : b) current(o);
    }
    if (zero()) {
        spread = true;
        for (const Atom* o : b) current(o);
    }
    if (zero() && !a.empty()) {
        spread = true;
        current(a.front());
    }
    // Half a step of offset puts the summed direction midway between two free electrons. With n =
    // 3 and a partner at 0°, they land at 60°, 180° and 300°. With n = 0 there is no division.
    double offset = spread && n >= 1 ? PI / n : 0;
    // With two gained partners at 0° and 90° the sum points to 45°, and no offset puts the free
    // pair at 45° and 225°, clear of both bonds.
    if (b.size() == 2 && n == 2 && a.empty()) offset = 0;
    // After two lost bonds the free pair stands across the summed direction, whatever spread says.
    if (n == 2 && b.empty() && a.size() == 2) offset = PI / 2;
    return std::atan2(dy, dx) + offset;
}

// Works in stages: reveal markers for lost bonds, list the directions to fill, match the two by
// least turning, then hide the markers that turn into bonds. An atom that no pair mentions is left
// as it was.
void Bonds::animateElectrons(Atom& atom, const rules::BondList& bonds, const std::vector<AtomPair>& formed,
                             const std::vector<AtomPair>& doubled, const std::vector<AtomPair>& killed, bool reverse) {
    std::vector<Atom*> comingFrom;
    std::vector<Atom*> goingToAtoms;
    if (!reverse) {
        addOtherToList(&atom, killed, comingFrom);
        addOtherToList(&atom, formed, goingToAtoms);
        addOtherToList(&atom, doubled, goingToAtoms);
    } else {
        // Played backwards, a cut bond is being made again and a formed or doubled one is being
        // lost, so the lists swap roles.
        addOtherToList(&atom, killed, goingToAtoms);
        addOtherToList(&atom, formed, comingFrom);
        addOtherToList(&atom, doubled, comingFrom);
    }
    if (comingFrom.empty() && goingToAtoms.empty()) return;

    // Must come before the free electrons are counted, since each call can raise electronsVisible.
    // An atom showing 3 markers that loses one bond and gains another goes to 4 here, and 4 less
    // the 1 gained partner leaves 3 free directions.
    for (Atom* c : comingFrom) showElectron(atom, c);

    std::vector<Direction> goingTo;
    goingTo.reserve(static_cast<size_t>(atom.maxBonds) + goingToAtoms.size());
    for (Atom* g : goingToAtoms) {
        double v = std::atan2(g->toY - atom.toY, g->toX - atom.toX);
        if (v < 0) v += TWO_PI;
        g->sortValue = v;
        goingTo.push_back({g, v});
    }

    // Free directions stand in the list beside the partners. However many
    // free electrons an atom keeps (sulphur can keep six), each gets its own
    // entry: nothing here is drawn from a fixed pool.
    const int n = std::max(0, atom.electronsVisible - static_cast<int>(goingToAtoms.size()));
    const double base = wrap(findAngle(atom, bonds, comingFrom, goingToAtoms, n));
    for (int h = 0; h < n; ++h) goingTo.push_back({nullptr, wrap(base + TWO_PI * h / n)});

    std::stable_sort(goingTo.begin(), goingTo.end(),
                     [](const Direction& x, const Direction& y) { return x.sortValue < y.sortValue; });
    // Hidden markers move behind the visible ones before sorting, so the loops below can stop at
    // the visible count. Markers just revealed are also transparent, but their partner aim exempts
    // them.
    for (auto& e : atom.electrons)
        if (e->alpha == 0 && !e->angleFrom.isPartner()) e->angle = HIDDEN;
    sortMarkers(atom);

    const int visible = std::min(atom.electronsVisible, static_cast<int>(atom.electrons.size()));
    const int directions = static_cast<int>(goingTo.size());
    if (visible <= 0 || directions == 0) return;
    // Both lists are in angular order, so only rotations of one against the other are tried and
    // markers do not cross. With markers at 10° and 100° and directions at 90° and 350°, k = 0
    // costs 80 + 110 while k = 1 costs 20 + 10, so k = 1 wins. On a tie the lowest k stays.
    int chosen = 0;
    double best = 100000;
    for (int k = 0; k < visible; ++k) {
        double cost = 0;
        for (int l = 0; l < visible; ++l)
            cost += std::fabs(angleDiffRad(atom.electrons[static_cast<size_t>(l)]->angle,
                                           goingTo[static_cast<size_t>((k + l) % directions)].sortValue));
        if (cost < best) {
            best = cost;
            chosen = k;
        }
    }
    for (int l = 0; l < visible; ++l) {
        const Direction& d = goingTo[static_cast<size_t>((l + chosen) % directions)];
        atom.electrons[static_cast<size_t>(l)]->angleTo =
            d.atom ? ElectronAim::toPartner(d.atom) : ElectronAim::toAngle(d.sortValue);
    }

    // A marker coming back from a broken bond settles at the first free
    // direction rather than at whichever one it happened to be matched to.
    if (comingFrom.size() == 1 && (n == 1 || visible == n)) {
        Atom* c = comingFrom.front();
        int j = -1;
        for (int l = 0; l < visible; ++l) {
            const Electron& e = *atom.electrons[static_cast<size_t>(l)];
            if (e.angleFrom.isPartner() && e.angleFrom.partner == c) j = l;
        }
        if (j >= 0) {
            Electron& returning = *atom.electrons[static_cast<size_t>(j)];
            // Compares with base, the first free direction, to within 0.1 radian.
            const bool settled = returning.angleTo.isAngle() && std::fabs(returning.angleTo.angle - base) <= 0.1;
            if (!settled) {
                for (int l = 0; l < visible; ++l) {
                    Electron& e = *atom.electrons[static_cast<size_t>(l)];
                    // Targets are swapped rather than overwritten, so no direction is lost or
                    // taken twice. If the returning marker was headed for a partner, the other
                    // marker now forms that bond.
                    if (l != j && e.angleTo.isAngle() && std::fabs(e.angleTo.angle - base) < 0.1)
                        std::swap(e.angleTo, returning.angleTo);
                }
            }
        }
    }

    // A marker bound for a partner stops counting as free at once, though its angleTo keeps the
    // aim. The far sort key then moves it behind the rest: with 4 visible and one bond formed,
    // entries 0 to 2 remain the visible ones.
    for (auto& e : atom.electrons) {
        if (e->angleTo.isPartner()) {
            e->angle = HIDDEN;
            --atom.electronsVisible;
        }
    }
    sortMarkers(atom);
}

void Bonds::render() {
    auto* level = dynamic_cast<Level*>(get_world());
    if (!level) return;
    order_.clear();
    for (const auto& atom : level->atoms) order_.push_back(atom.get());
    byId_.clear();
    partners_.clear();
    // Both lists are filled in id order from 0, because draw uses an atom's id as the index into
    // them.
    for (int id = 0; id < level->state().atomCount(); ++id) {
        byId_.push_back(level->atomById(id));
        partners_.push_back(level->bondsOf(id));
    }
    draw(order_, byId_, partners_, level);
}

void Bonds::renderThese(const std::vector<Atom*>& atoms, const std::vector<rules::BondList>& partners) {
    draw(atoms, atoms, partners, dynamic_cast<Level*>(get_world()));
}

void Bonds::draw(const std::vector<Atom*>& atoms, const std::vector<Atom*>& byId,
                 const std::vector<rules::BondList>& partners, Level* level) {
    // An id the lists do not hold has no bonds and no atom to draw to.
    auto partnersOf = [&partners](const Atom* atom) {
        // Returns an empty list for an id outside the range, so such an atom simply has no lines.
        return atom->id >= 0 && atom->id < static_cast<int>(partners.size())
                   ? partners[static_cast<size_t>(atom->id)]
                   : rules::BondList();
    };
    auto atomOf = [&byId](int id) {
        return id < static_cast<int>(byId.size()) ? byId[static_cast<size_t>(id)] : nullptr;
    };

    platform::Graphics& g = shape->graphics();
    g.clear();
    const double t = level ? level->movementT : 0;
    const double v = level ? level->tileSize / static_cast<double>(G::TW) : G::SCALE;
    // Comes after the clear, so a zero scale leaves nothing drawn. The negated test also stops NaN
    // before the divisions by v.
    if (!(v > 0)) return;
    const bool moving = transitioning && level;
    // Stubs of broken bonds shrink in the first half of the step and those of new bonds grow in
    // the second. Lines that remain make room during the first 0.4, or close up during the last
    // 0.4.
    const double fade = moving ? getT(t, 0, 0.5) : 0;
    const double grow = moving ? getT(t, 0.5, 1) : 0;
    const double slideOut = moving ? getT(t, 0, 0.4) : 0;
    const double slideIn = moving ? getT(t, 0.6, 1) : 0;

    // The line is scaled with the layer, so on screen it is 2 × ceil(3v)
    // pixels: a whole, even width that stays crisp at any size.
    const double thickness = 2 * std::ceil(3 * v) / v;
    double gap = 2 * roundHalfUp(1.5 * v);
    if (gap < 0.1) gap = 1;
    const double spacing = (gap + 2 * std::ceil(3 * v)) / v;
    g.lineStyle(thickness, 0x000000, 1, false, "normal");

    // The flags have to be reset on every draw: they let the first atom of a pair in list order
    // draw the bond and the second skip it.
    for (Atom* a : atoms) a->renderedBonds = false;
    for (Atom* e : atoms) {
        e->renderedBonds = true;
        const rules::BondList bonds = partnersOf(e);
        for (int i = 0; i < bonds.size(); ++i) {
            Atom* w = atomOf(bonds[i]);
            if (!w || w->renderedBonds) continue;
            // A double bond lists its partner twice, as in [4, 4]. The first entry draws both
            // lines and the later one is skipped.
            if (bonds.indexOf(bonds[i]) < i) continue;
            const int order = bonds.count(bonds[i]);
            // s is the width of the bundle counted in lines and c a shift in the same unit. For
            // one line surviving a cut, s falls from 2 to 1 and any shift falls from 1 to 0, so
            // the line glides from half a spacing off centre to the middle.
            double s = order;
            double c = 0;
            if (moving) {
                const bool side = w->x < e->x || w->y > e->y;
                if (holds(killedBonds, e, w)) {
                    s += 1 - slideIn;
                    c = side != (e->x > e->toX || e->y > e->toY) ? 1 - slideIn : 0;
                }
                if (holds(doubledBonds, e, w)) {
                    s += slideOut;
                    if (side != (e->x < e->toX || e->y < e->toY)) c = slideOut;
                }
            }
            double l = 0, h = 0;
            if (s > 1) {
                const double len = std::hypot(e->x - w->x, e->y - w->y);
                // Atoms on the same spot have no direction, so the lines stay without a sideways
                // offset instead of dividing by zero.
                if (len > 0) {
                    l = (e->x - w->x) / len;
                    h = (e->y - w->y) / len;
                }
            }
            for (int k = 0; k < order; ++k) {
                // Centres the lines on the axis between the atoms: for a settled double bond u is
                // −0.5 and 0.5, and for a single one 0.
                const double u = k + c - s / 2 + 0.5;
                const double ox = u * h * spacing;
                const double oy = -u * l * spacing;
                g.moveTo(e->x + ox, e->y + oy);
                g.lineTo(w->x + ox, w->y + oy);
            }
        }
    }

    if (!moving) return;
    auto stubs = [&](const std::vector<AtomPair>& pairs, bool killed) {
        for (const AtomPair& p : pairs) {
            Atom* o = p.a0;
            Atom* q = p.a1;
            if (!o || !q) continue;
            const double weight = killed ? 1 - fade : grow;
            // The changing bond takes one lane on top of those still listed for the pair.
            const int a = 1 + partnersOf(o).count(q->id);
            const bool side = q->x < o->x || q->y > o->y;
            const bool movingDir = killed ? (o->x > o->toX || o->y > o->toY) : (o->x < o->toX || o->y < o->toY);
            // Picks the first or last lane by the same direction test as the shift above, so the
            // stub uses the lane the other lines leave open.
            const double u = movingDir == side ? a - 1 : 0;
            const double len = std::hypot(q->x - o->x, q->y - o->y);
            if (!(len > 0)) continue;
            const double dx = (q->x - o->x) / len;
            const double dy = (q->y - o->y) / len;
            const double qoff = u - a / 2.0 + 0.5;
            const double ox = qoff * spacing * -dy;
            const double oy = qoff * spacing * dx;
            const double x0 = 22 - 2.1 * a;
            // Runs from x0 at weight 0 to half of G::TW at weight 1. With a = 1, x0 is 19.9, and
            // with a = 2 it is 17.8. Both atoms draw a stub, so at full weight those of atoms
            // G::TW apart meet in the middle.
            const double length = x0 + weight * (G::TW / 2.0 - x0);
            g.moveTo(o->x + ox, o->y + oy);
            g.lineTo(o->x + ox + length * dx, o->y + oy + length * dy);
            g.moveTo(q->x + ox, q->y + oy);
            g.lineTo(q->x + ox - length * dx, q->y + oy - length * dy);
        }
    };
    stubs(killedBonds, true);
    stubs(formedBonds, false);
    stubs(doubledBonds, false);
}
