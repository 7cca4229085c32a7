#include "rules/PictureBonds.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "rules/Rules.h"

namespace rules {

namespace {

bool full(const Atom& atom) { return atom.bonds.size() >= atom.maxBonds; }

bool neighbours(const Atom& a, const Atom& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

// The exact search of `finish`: every atom with free electrons, in list
// order, takes them from its neighbours in list order; a partner is never
// taken before one already taken by the same atom, so each set of bonds is
// tried once.
class Search {
public:
    explicit Search(const PuzzleState& state) : state_(state) {
        const std::size_t n = state.order.size();
        free_.resize(state.atoms.size(), 0);
        for (const Atom& a : state.atoms) free_[static_cast<std::size_t>(a.id)] = a.freeElectrons();
        partners_.resize(state.atoms.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Atom& a = state.atom(state.order[i]);
            for (std::size_t j = 0; j < n; ++j) {
                const Atom& b = state.atom(state.order[j]);
                if (i != j && b.maxBonds > 0 && neighbours(a, b))
                    partners_[static_cast<std::size_t>(a.id)].push_back({b.id, a.bonds.count(b.id)});
            }
        }
    }

    std::optional<std::vector<AtomPair>> run() {
        if (!fill(0)) return std::nullopt;
        return made_;
    }

private:
    struct Partner {
        int id;
        int order; // bonds already shared with this partner
    };

    // Fills the atoms from position `k` of the list on.
    bool fill(std::size_t k) {
        while (k < state_.order.size() && free_[state_.order[k]] <= 0) ++k;
        if (k == state_.order.size()) return true;
        return fillAtom(k, state_.order[k], 0);
    }

    // Gives atom `id` (at list position `k`) its next bond from partner
    // `from` or a later one.
    bool fillAtom(std::size_t k, int id, std::size_t from) {
        if (free_[static_cast<std::size_t>(id)] == 0) return fill(k + 1);
        if (++tries_ > PictureBonds::MAX_TRIES || !stillPossible()) return false;
        std::vector<Partner>& partners = partners_[static_cast<std::size_t>(id)];
        for (std::size_t p = from; p < partners.size(); ++p) {
            const int other = partners[p].id;
            if (free_[static_cast<std::size_t>(other)] <= 0 || partners[p].order >= PictureBonds::MAX_ORDER) continue;
            link(id, other, +1);
            made_.push_back({id, other, -1});
            if (fillAtom(k, id, p)) return true;
            made_.pop_back();
            link(id, other, -1);
            if (tries_ > PictureBonds::MAX_TRIES) return false;
        }
        return false;
    }

    void link(int a, int b, int step) {
        free_[static_cast<std::size_t>(a)] -= step;
        free_[static_cast<std::size_t>(b)] -= step;
        for (Partner& p : partners_[static_cast<std::size_t>(a)])
            if (p.id == b) p.order += step;
        for (Partner& p : partners_[static_cast<std::size_t>(b)])
            if (p.id == a) p.order += step;
    }

    // Every atom can still find partners for its free electrons, and the
    // free electrons can pair up at all.
    bool stillPossible() const {
        int total = 0;
        for (const Atom& a : state_.atoms) {
            const int need = free_[static_cast<std::size_t>(a.id)];
            if (need <= 0) continue;
            total += need;
            int room = 0;
            for (const Partner& p : partners_[static_cast<std::size_t>(a.id)]) {
                const int other = free_[static_cast<std::size_t>(p.id)];
                if (other > 0) room += std::min(other, PictureBonds::MAX_ORDER - p.order);
            }
            if (room < need) return false;
        }
        return total % 2 == 0;
    }

    const PuzzleState& state_;
    std::vector<int> free_;
    std::vector<std::vector<Partner>> partners_;
    std::vector<AtomPair> made_;
    long tries_ = 0;
};

// What both greedy passes share: atoms of one electron first, then two,
// three and four, in `atomOrder`; each gets up to four sweeps while it has
// a free electron. `sweep` makes one sweep's scans for the atom.
template <class Sweep>
void greedyPass(PuzzleState& state, const std::vector<int>& atomOrder, Sweep sweep) {
    for (int capacity = 1; capacity <= 4; ++capacity) {
        for (int ia : atomOrder) {
            if (state.atom(ia).maxBonds != capacity) continue;
            for (int s = 0; s < 4 && !full(state.atom(ia)); ++s) sweep(ia);
        }
    }
}

// The picture a pass made when it pairs every electron (or when no pairing
// exists at all); otherwise `state`'s start-up bonds finished by the search.
void keepOrFinish(PuzzleState& state, PuzzleState&& passed) {
    if (!PictureBonds::allPaired(passed)) {
        if (const auto bonds = PictureBonds::finish(state)) {
            for (const AtomPair& pair : *bonds) Rules::bond(state, pair);
            return;
        }
    }
    state = std::move(passed);
}

} // namespace

bool PictureBonds::allPaired(const PuzzleState& state) {
    for (const Atom& a : state.atoms)
        if (a.bonds.size() != a.maxBonds) return false;
    return true;
}

void PictureBonds::slideshowPass(PuzzleState& state) {
    const std::vector<int> order(state.order.begin(), state.order.end());
    greedyPass(state, order, [&state, &order](int ia) {
        int p = 4;
        while (p >= 1) {
            for (int ib : order) {
                const Atom& a = state.atom(ia);
                if (full(a)) break;
                const Atom& b = state.atom(ib);
                if (b.maxBonds == p && !full(b) && neighbours(a, b))
                    Rules::bond(state, {ia, ib, -1});
                else
                    --p;
            }
            --p;
        }
    });
}

void PictureBonds::creditsPass(PuzzleState& state) {
    std::vector<int> order;
    for (const Atom& a : state.atoms) order.push_back(a.id);
    greedyPass(state, order, [&state, &order](int ia) {
        for (int p = 4; p >= 1 && !full(state.atom(ia)); --p) {
            for (int ib : order) {
                const Atom& a = state.atom(ia);
                if (full(a)) break;
                const Atom& b = state.atom(ib);
                if (b.maxBonds == p && !full(b) && neighbours(a, b)) Rules::bond(state, {ia, ib, -1});
            }
        }
    });
}

std::optional<std::vector<AtomPair>> PictureBonds::finish(const PuzzleState& state) {
    return Search(state).run();
}

void PictureBonds::bondSlide(PuzzleState& state) {
    PuzzleState passed = state;
    slideshowPass(passed);
    keepOrFinish(state, std::move(passed));
}

void PictureBonds::bondCreditsPicture(PuzzleState& state) {
    // The credits' pass starts from no bonds at all.
    PuzzleState passed = state;
    for (Atom& a : passed.atoms) a.bonds.clear();
    passed.lifetimeBonds.clear();
    creditsPass(passed);
    keepOrFinish(state, std::move(passed));
}

} // namespace rules
