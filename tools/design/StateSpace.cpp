/*
 * Walks a level's states breadth-first, then backwards. The forward pass turns each state into a
 * string key, numbers it in order of discovery and notes where its four steps lead; completing
 * steps become outcomes, not states. The backward pass starts from states with a solving step and
 * marks those that can still reach one, which gives the dead states and the stuck tests that fire
 * too early. The per-state vectors share the state's number as index, so they have to grow
 * together.
 */
#include "StateSpace.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "MoleculeShape.h"
#include "rules/Direction.h"
#include "rules/MoleculeChecker.h"
#include "rules/Rules.h"
#include "rules/StateCodec.h"
#include "rules/StepEngine.h"

namespace {

constexpr int kDirections[] = {rules::LEFT, rules::UP, rules::RIGHT, rules::DOWN};
// Both marks are negative, so they cannot be taken for a state's number.
constexpr std::int32_t kBlocked = -1;
constexpr std::int32_t kSolves = -2;

// Follows the parents back to state 0 and then reverses the letters; for state 0 itself the path
// is empty.
std::string pathTo(std::size_t s, const std::vector<std::uint32_t>& parent, const std::vector<char>& move) {
    std::string path;
    for (; s != 0; s = parent[s]) path += move[s];
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

StateSpace::Report StateSpace::explore(const rules::Board& board, const std::string& formula,
                                       const rules::StuckContext& context, std::size_t maxStates,
                                       bool withoutPushes) {
    Report report;
    const rules::PuzzleState initial = rules::Rules::initialState(board);
    const rules::StateCodec codec(board, initial);
    const rules::MoleculeTables tables = rules::MoleculeTables::registry();
    rules::StepEngine engine;

    std::unordered_map<std::string, std::uint32_t> index;
    std::vector<std::string> keys;
    std::vector<std::uint32_t> parent;
    std::vector<char> move;
    std::vector<int> depth;
    // The step from state s in direction d is at s * 4 + d, so every visited state has to add four
    // entries, blocked steps included.
    std::vector<std::int32_t> next; // four per state
    // The stuck test that fires in each state, "" for none. The game tests
    // only after a step, so the starting state counts once a step leads
    // back to it.
    std::vector<std::string> firedTest;
    bool initialReached = false;
    auto stuckTest = [&](const rules::PuzzleState& state) -> std::string {
        if (rules::StuckTests::checkStuckness1(board, state, context)) return "hydrogen pair test";
        if (rules::StuckTests::checkStuckness2(board, state, context)) return "level's own test";
        return "";
    };

    std::vector<std::uint8_t> buffer;
    codec.encode(initial, buffer);
    keys.emplace_back(buffer.begin(), buffer.end());
    index.emplace(keys.back(), 0);
    parent.push_back(0);
    move.push_back(0);
    depth.push_back(0);
    firedTest.emplace_back();

    // How many shortest ways lead to each state. As a double, a huge count loses precision instead
    // of wrapping round.
    std::vector<double> pathCount = {1.0};
    report.complete = true;
    rules::PuzzleState base = initial;
    rules::PuzzleState work = initial;
    // The list of states is also the queue: states added in the loop are visited later, so depth
    // never falls as head rises. The shortest lengths and the path counts rest on this order.
    for (std::size_t head = 0; head < keys.size(); ++head) {
        codec.decode(reinterpret_cast<const std::uint8_t*>(keys[head].data()), base);
        for (int direction : kDirections) {
            work.atoms = base.atoms;
            work.order = base.order;
            work.lifetimeBonds.clear();
            work.completed = false;
            std::int32_t target = kBlocked;
            const rules::StepResult& step = engine.begin(board, work, direction);
            if (step.accepted && !(withoutPushes && !step.pushed.empty())) {
                if (engine.finish(board, work).end.completed) {
                    target = kSolves;
                    const int length = depth[head] + 1;
                    if (report.optimal < 0) {
                        report.optimal = length;
                        report.solution = pathTo(head, parent, move) + rules::directionLetter(direction);
                    }
                    // Each shortest way to this state makes one more solution: with 3 ways to a
                    // state at depth 4 and an optimum of 5, this step adds 3. The count is final
                    // by now, since all states one level up have been visited.
                    if (length == report.optimal) report.shortestSolutions += pathCount[head];
                    const std::string shape = MoleculeShape::of(work);
                    // Solutions that build the same molecules share an entry. Its details come
                    // from the first one found, which is also a shortest; later ones only add to
                    // the ways.
                    auto [it, added] = report.outcomes.try_emplace(shape);
                    Outcome& outcome = it->second;
                    if (added) {
                        const rules::MoleculeChecker::Choice choice =
                            rules::MoleculeChecker::choose(work, formula, tables);
                        outcome.named = choice.name.has_value();
                        outcome.molecule = choice.name ? *choice.name : choice.error;
                        outcome.hydrogen = rules::MoleculeChecker::check("MOLECULE_HYDROGEN", work, tables);
                        outcome.molecules = MoleculeShape::moleculeCount(work);
                        outcome.shortest = length;
                    }
                    ++outcome.ways;
                } else {
                    buffer.clear();
                    if (codec.encode(work, buffer)) {
                        std::string key(buffer.begin(), buffer.end());
                        auto found = index.find(key);
                        if (found == index.end()) {
                            // At the limit the step stays blocked and the walk goes on through the
                            // states already known. A state whose way on was cut off can then
                            // count as dead, so the figures cover the whole level only when
                            // complete is true.
                            if (keys.size() >= maxStates) {
                                report.complete = false;
                            } else {
                                const auto id = static_cast<std::uint32_t>(keys.size());
                                index.emplace(key, id);
                                keys.push_back(std::move(key));
                                parent.push_back(static_cast<std::uint32_t>(head));
                                move.push_back(rules::directionLetter(direction));
                                depth.push_back(depth[head] + 1);
                                pathCount.push_back(pathCount[head]);
                                firedTest.push_back(stuckTest(work));
                                target = static_cast<std::int32_t>(id);
                            }
                        } else {
                            target = static_cast<std::int32_t>(found->second);
                            // Only arrivals at the state's least depth count: if two states at
                            // depth 1, with one way each, lead to the same state at depth 2, its
                            // count is 2.
                            if (depth[found->second] == depth[head] + 1) pathCount[found->second] += pathCount[head];
                            if (found->second == 0 && !initialReached) {
                                initialReached = true;
                                firedTest[0] = stuckTest(work);
                            }
                        }
                    }
                }
            }
            next.push_back(target);
        }
    }
    report.states = keys.size();

    // Which states can still be solved: backwards from the solving steps.
    const std::size_t n = keys.size();
    std::vector<std::vector<std::uint32_t>> before(n);
    std::vector<bool> live(n, false);
    std::vector<std::uint32_t> queue;
    for (std::size_t s = 0; s < n; ++s) {
        for (int d = 0; d < 4; ++d) {
            const std::int32_t t = next[s * 4 + static_cast<std::size_t>(d)];
            if (t >= 0) before[static_cast<std::size_t>(t)].push_back(static_cast<std::uint32_t>(s));
            if (t == kSolves && !live[s]) {
                live[s] = true;
                queue.push_back(static_cast<std::uint32_t>(s));
            }
        }
    }
    // A state enters the queue once, when it turns live. If 0 leads to 1 and 2, 1 has a solving
    // step and 2 leads nowhere, then 1 and 0 are live and 2 is dead.
    for (std::size_t q = 0; q < queue.size(); ++q)
        for (std::uint32_t p : before[queue[q]])
            if (!live[p]) {
                live[p] = true;
                queue.push_back(p);
            }
    for (std::size_t s = 0; s < n; ++s) {
        if (!live[s]) ++report.dead;
        if (firedTest[s].empty()) continue;
        ++report.stuckFires;
        if (live[s]) {
            // States are numbered by rising depth, so the first one found here has a shortest path
            // among the false alarms.
            if (report.stuckFalse == 0) {
                report.stuckFalsePath = pathTo(s, parent, move);
                report.stuckFalseTest = firedTest[s];
            }
            ++report.stuckFalse;
        }
    }
    return report;
}
