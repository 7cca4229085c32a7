#!/usr/bin/env python3
"""Improves a level by small changes, keeping those the game's solver likes.

Starts from a level of campaign.txt (by key) or a grid given on the command
line, and repeatedly tries variants: a wall cell opened or a floor cell
walled, an atom moved to a neighbouring cell, a corner piece added, moved or
removed. A variant is kept when it still satisfies everything build.py
demands (solvable, only named molecules of the right shape, hydrogen in all
solutions or none, stuck tests only in dead ends, its own stuck test firing
when --must-fire) and scores at least as well: a longer shortest solution
first, then fewer shortest solutions, then a larger share of dead ends.

Example: make the last bonus level longer, keeping its stuck test sound:
  improve.py --key Z10 --number 102 --must-fire --rounds 40

The result is printed as a grid ready to paste into campaign.txt.
"""

import argparse
import os
import random
import sys

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import campaign  # noqa: E402
import generate  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def copy(level):
    other = campaign.Level(level.key, level.name, None)
    other.rows = list(level.rows)
    other.splitters, other.bonders, other.rotators = list(level.splitters), list(level.bonders), \
        list(level.rotators)
    return other


def grid(level):
    return [list(r) for r in level.grid()]


def set_rows(level, g):
    level.rows = [''.join(r) for r in g]


def floor_count(level):
    return sum(len(row) - row.count('#') for row in level.grid())


def mutate(rng, level, kinds, width, height):
    other = copy(level)
    g = grid(other)
    inner = [(x, y) for y in range(1, height + 1) for x in range(1, width + 1)]
    choice = rng.random()
    if choice < 0.35:
        x, y = rng.choice(inner)
        if g[y][x] == '#':
            g[y][x] = '.'
        elif g[y][x] == '.':
            g[y][x] = '#'
        else:
            return None
    elif choice < 0.7:
        atoms = [(x, y) for (x, y) in inner if g[y][x] in campaign.TILE_CODES and g[y][x] not in '#.*']
        if not atoms:
            return None
        x, y = rng.choice(atoms)
        nx, ny = rng.choice(generate.neighbours(x, y))
        if not (1 <= nx <= width and 1 <= ny <= height) or g[ny][nx] != '.':
            return None
        g[ny][nx], g[y][x] = g[y][x], '.'
    else:
        if not kinds:
            return None
        kind = rng.choice(kinds)
        points = {'split': other.splitters, 'bond': other.bonders, 'rotate': other.rotators}[kind]
        op = rng.random()
        if points and op < 0.3:
            points.remove(rng.choice(points))
        else:
            if points and op < 0.7:
                points.remove(rng.choice(points))
            points.append((rng.randint(1, width), rng.randint(1, height)))
    set_rows(other, g)
    return other


def crop(level):
    """The grid without the wall beyond its open cells."""
    g = level.grid()
    cells = [(x, y) for y in range(len(g)) for x in range(len(g[y])) if g[y][x] != '#']
    if not cells:
        return ['#']
    # Cells keep their places (corner pieces name absolute corners), so only
    # the right and bottom are cut.
    x1 = min(campaign.SIZE - 1, max(x for x, _ in cells) + 1)
    y1 = min(campaign.SIZE - 1, max(y for _, y in cells) + 1)
    return [g[y][:x1 + 1] for y in range(y1 + 1)]


def connected(level):
    """Whether the open cells form one region: no stray floor in the walls."""
    g = level.grid()
    cells = {(x, y) for y in range(len(g)) for x in range(len(g[y])) if g[y][x] != '#'}
    if not cells:
        return False
    start = next(iter(cells))
    seen, stack = {start}, [start]
    while stack:
        for n in generate.neighbours(*stack.pop()):
            if n in cells and n not in seen:
                seen.add(n)
                stack.append(n)
    return len(seen) == len(cells)


def size(level):
    """Open cells plus three per corner piece: what a simpler level has less of."""
    return floor_count(level) + 3 * (len(level.splitters) + len(level.bonders) + len(level.rotators))


def score(r, level, simplify):
    if simplify is not None:
        # Keep the shortest solution at least this long; then smaller is better.
        return (r['optimal'] >= simplify, -size(level), r['optimal'], -r['shortestSolutions'])
    return (r['optimal'], -r['shortestSolutions'], r['dead'] / max(1, r['states']))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--key', help='a level of campaign.txt to start from')
    p.add_argument('--grid', help='rows separated by "/" (instead of --key)')
    for kind in ('split', 'bond', 'rotate'):
        p.add_argument('--' + kind, default='', help='with --grid: its %s points, "x,y x,y ..."' % kind)
    p.add_argument('--pieces', default='', help='corner-piece kinds the search may add: split,bond,rotate')
    p.add_argument('--label', default='')
    p.add_argument('--number', type=int, default=0)
    p.add_argument('--must-fire', action='store_true')
    p.add_argument('--hydrogen', action='store_true', help='every solution makes hydrogen (else none may)')
    p.add_argument('--need', choices=['push', 'split', 'bond', 'rotate', 'switch'])
    p.add_argument('--max-opt', type=int, default=999)
    p.add_argument('--max-solutions', type=float, default=2)
    p.add_argument('--rounds', type=int, default=30)
    p.add_argument('--tries', type=int, default=120, help='variants explored per round')
    p.add_argument('--max-states', type=int, default=300000)
    p.add_argument('--jobs', type=int, default=2)
    p.add_argument('--area', default='8x8', help='cells the search may change: columns and rows from 1')
    p.add_argument('--extra-floor', type=int, default=4, help='open cells a variant may add to the start')
    p.add_argument('--simplify', type=int, metavar='LENGTH',
                   help='instead of a longer solution, seek a smaller level whose solution is at least this long')
    p.add_argument('--drift', action='store_true', help='wander among equally long variants when stuck')
    p.add_argument('--seed', type=int, default=1)
    args = p.parse_args()
    args.min_opt = 1

    if args.key:
        with open(os.path.join(HERE, 'campaign.txt')) as f:
            c = campaign.parse(f.read())
        best = copy(c.by_key()[args.key])
    else:
        best = campaign.Level('grid', 'grid', None)
        best.rows = args.grid.split('/')
        best.splitters, best.bonders, best.rotators = (
            [tuple(int(v) for v in point.split(',')) for point in text.split()]
            for text in (args.split, args.bond, args.rotate))
    kinds = [k for k in args.pieces.split(',') if k]
    width, height = (int(v) for v in args.area.split('x'))
    floor_limit = floor_count(best) + args.extra_floor
    rng = random.Random(args.seed)
    shapes = campaign.expected_shapes()

    def judge(levels):
        lines = ['%s\t%s\t%d' % (lv.level_string(), args.label, args.number) for lv in levels]
        results = generate.explore(lines, args.jobs, args.max_states)
        out = []
        for lv in levels:
            rs = results.get(lv.level_string())
            if not rs:
                continue
            r = rs[0]
            if not generate.good(r, shapes, args) or r['optimal'] > args.max_opt:
                continue
            if r['shortestSolutions'] > args.max_solutions:
                continue
            out.append((lv, r))
        if args.need and out:
            needed = []
            for lv, r in out:
                line = '%s\t%s\t%d%s' % (generate.without(lv, args.need).level_string()
                                         if args.need != 'push' else lv.level_string(),
                                         args.label, args.number, '\tnopush' if args.need == 'push' else '')
                again = generate.explore([line], 1, args.max_states)
                rs = next(iter(again.values()), [])
                if rs and rs[0].get('complete') and rs[0].get('optimal', -1) == -1:
                    needed.append((lv, r))
            out = needed
        return out

    # A start that fails the checks (say, a level whose own stuck test
    # never fires) is left for the first variant that passes them.
    start = judge([best])
    best_r = start[0][1] if start else None
    if best_r:
        print('; start: opt %d, %d states, %.0f shortest' % (best_r['optimal'], best_r['states'],
                                                             best_r['shortestSolutions']), file=sys.stderr)
    else:
        print('; start: fails the checks', file=sys.stderr)
    for round_ in range(args.rounds):
        variants = {}
        for _ in range(args.tries):
            v = mutate(rng, best, kinds, width, height)
            if v is not None and floor_count(v) <= floor_limit and connected(v):
                variants[v.level_string()] = v
        origin = best
        judged = judge(list(variants.values()))
        for lv, r in judged:
            if best_r is None or score(r, lv, args.simplify) > score(best_r, best, args.simplify):
                best, best_r = lv, r
        if best_r is None:
            print('; round %d: no variant passes yet' % (round_ + 1), file=sys.stderr)
            continue
        if best is origin and args.drift:
            # Nothing better: wander to an equally long variant, so the search
            # can leave a local best.
            same = [(lv, r) for lv, r in judged if r['optimal'] == best_r['optimal']]
            if same:
                best, best_r = rng.choice(same)
        print('; round %d: opt %d, %d states, %.0f shortest, %d dead' % (
            round_ + 1, best_r['optimal'], best_r['states'], best_r['shortestSolutions'], best_r['dead']),
            file=sys.stderr)
    if best_r is None:
        sys.exit('improve: no variant passes the checks')

    print('; opt %d, %d states, %.0f shortest, %d dead, fires %d, %s' % (
        best_r['optimal'], best_r['states'], best_r['shortestSolutions'], best_r['dead'], best_r['stuckFires'],
        best_r['solution']))
    for row in crop(best):
        print(row)
    for kind, pts in (('split', best.splitters), ('bond', best.bonders), ('rotate', best.rotators)):
        if pts:
            print(kind + ' ' + ' '.join('%d,%d' % pt for pt in pts))


if __name__ == '__main__':
    main()
