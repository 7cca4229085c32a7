#!/usr/bin/env python3
"""Proposes levels and keeps those the game's solver likes.

Random rooms are filled with the given atoms and corner pieces, every
candidate is explored through quorvane-design (the game's own rules), and
the candidates that are solvable, build only named molecules of the right
shape and never set off a stuck test wrongly are printed best first, as
grids ready to paste into campaign.txt.

Example: ten water levels for the first pack, in rooms of 5 to 7 by 4 to 6:
  generate.py --atoms "O h h" --width 5-7 --height 4-6 --count 3000 --keep 10

Atom groups: each word is one group laid in a straight line (so "Hh" is a
player hydrogen already bonded to a free one); lower case is free, upper
case player-controlled (letters as in campaign.txt).
"""

import argparse
import math
import os
import random
import subprocess
import sys
import json

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import campaign  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def span(text):
    lo, _, hi = text.partition('-')
    return int(lo), int(hi or lo)


def neighbours(x, y):
    return ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))


def make_room(rng, args):
    w = rng.randint(*span(args.width))
    h = rng.randint(*span(args.height))
    density = rng.uniform(*(float(v) for v in args.walls.split('-')))
    floor = {(x, y) for x in range(1, w + 1) for y in range(1, h + 1)}
    for cell in list(floor):
        if rng.random() < density:
            floor.discard(cell)
    if not floor:
        return None
    start = rng.choice(sorted(floor))
    seen, stack = {start}, [start]
    while stack:
        c = stack.pop()
        for n in neighbours(*c):
            if n in floor and n not in seen:
                seen.add(n)
                stack.append(n)
    return seen, w, h


def place(rng, floor, groups, taken, switchers):
    atoms = {}
    for group in groups:
        for _ in range(200):
            x, y = rng.choice(sorted(floor))
            dx, dy = rng.choice(((1, 0), (0, 1)))
            cells = [(x + dx * i, y + dy * i) for i in range(len(group))]
            if any(c not in floor or c in atoms or c in switchers for c in cells):
                continue
            near = any(n in atoms and n not in cells for c in cells for n in neighbours(*c))
            if near:
                continue
            for c, letter in zip(cells, group):
                atoms[c] = letter
            break
        else:
            return None
    return atoms


def corners(floor):
    out = []
    for x in range(1, 10):
        for y in range(1, 10):
            around = [(x - 1, y - 1), (x, y - 1), (x - 1, y), (x, y)]
            if sum(c in floor for c in around) >= 3:
                out.append((x, y))
    return out


def candidate(rng, args):
    room = make_room(rng, args)
    if room is None:
        return None
    floor, w, h = room
    if len(floor) < sum(len(g) for g in args.atoms.split()) + 2:
        return None
    nswitch = rng.randint(*span(args.switchers))
    switchers = set(rng.sample(sorted(floor), min(nswitch, len(floor))))
    atoms = place(rng, floor, args.atoms.split(), {}, switchers)
    if atoms is None:
        return None
    level = campaign.Level('gen', 'gen', None)
    rows = []
    for y in range(h + 2):
        row = ''
        for x in range(w + 2):
            if (x, y) in atoms:
                row += atoms[(x, y)]
            elif (x, y) in switchers:
                row += '*'
            elif (x, y) in floor:
                row += '.'
            else:
                row += '#'
        rows.append(row)
    level.rows = rows
    spots = corners(floor)
    for kind, count in (('split', args.split), ('bond', args.bond), ('rotate', args.rotate)):
        n = rng.randint(*span(count))
        if n > len(spots):
            return None
        chosen = rng.sample(spots, n)
        for p in chosen:
            spots.remove(p)
        {'split': level.splitters, 'bond': level.bonders, 'rotate': level.rotators}[kind].extend(chosen)
    return level


def without(level, need):
    """The level with the idea it teaches taken away."""
    other = campaign.Level('gen', 'gen', None)
    other.rows = list(level.rows)
    other.splitters, other.bonders, other.rotators = list(level.splitters), list(level.bonders), list(level.rotators)
    if need == 'split':
        other.splitters = []
    elif need == 'bond':
        other.bonders = []
    elif need == 'rotate':
        other.rotators = []
    elif need == 'switch':
        other.rows = [r.replace('*', '.') for r in level.rows]
    return other


def explore(lines, jobs, max_states):
    tool = os.path.join(ROOT, 'build-campaign', 'bin', 'quorvane-design')
    tool = os.environ.get('QUORVANE_DESIGN', tool)
    chunks = [lines[i::jobs] for i in range(jobs)]
    procs = [subprocess.Popen([tool, 'batch', '--assets', os.path.join(ROOT, 'assets'), '--max-states',
                               str(max_states)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
             for _ in chunks]
    outs = [p.communicate('\n'.join(c) + '\n')[0] for p, c in zip(procs, chunks)]
    results = {}
    for out in outs:
        for line in out.splitlines():
            r = json.loads(line)
            results.setdefault(r['string'], []).append(r)
    return results


def good(r, shapes, args):
    if 'error' in r or not r['complete'] or r['optimal'] < args.min_opt or r['optimal'] > args.max_opt:
        return False
    if r['stuckFalse'] > 0 or (args.must_fire and r['stuckFires'] == 0):
        return False
    for o in r['outcomes']:
        # Hydrogen is made in every solution of a level or in none.
        if not campaign.outcome_ok(o, shapes) or o['hydrogen'] != args.hydrogen:
            return False
    return True


def score(r, level):
    floor = sum(len(row) - row.count('#') for row in level.rows)
    dead = r['dead'] / max(1, r['states'])
    return r['optimal'] * (0.5 + dead) / (1 + math.log2(max(1.0, r['shortestSolutions']))) / math.sqrt(floor / 20.0)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--atoms', required=True)
    p.add_argument('--width', default='4-7')
    p.add_argument('--height', default='3-6')
    p.add_argument('--walls', default='0.0-0.3')
    p.add_argument('--switchers', default='0')
    p.add_argument('--split', default='0')
    p.add_argument('--bond', default='0')
    p.add_argument('--rotate', default='0')
    p.add_argument('--need', choices=['push', 'split', 'bond', 'rotate', 'switch'])
    p.add_argument('--label', default='')
    p.add_argument('--number', type=int, default=0)
    p.add_argument('--must-fire', action='store_true', help='the stuck test must fire somewhere')
    p.add_argument('--hydrogen', action='store_true', help='every solution makes hydrogen (else none may)')
    p.add_argument('--avoid', choices=['push'], help='keep only levels solvable without this')
    p.add_argument('--min-opt', type=int, default=1)
    p.add_argument('--max-opt', type=int, default=999)
    p.add_argument('--max-states', type=int, default=200000)
    p.add_argument('--count', type=int, default=1000)
    p.add_argument('--keep', type=int, default=8)
    p.add_argument('--jobs', type=int, default=2)
    p.add_argument('--seed', type=int, default=1)
    args = p.parse_args()

    rng = random.Random(args.seed)
    shapes = campaign.expected_shapes()
    levels = {}
    for _ in range(args.count):
        level = candidate(rng, args)
        if level is not None:
            levels[level.level_string()] = level
    lines = ['%s\t%s\t%d' % (s, args.label, args.number) for s in levels]
    results = explore(lines, args.jobs, args.max_states)
    kept = [(s, results[s][0]) for s in levels if s in results and good(results[s][0], shapes, args)]

    if args.need:
        checks = {}
        for s, _ in kept:
            if args.need == 'push':
                checks[s] = '%s\t%s\t%d\tnopush' % (s, args.label, args.number)
            else:
                checks[s] = '%s\t%s\t%d' % (without(levels[s], args.need).level_string(), args.label, args.number)
        again = explore(list(checks.values()), args.jobs, args.max_states)
        def needed(s):
            key = checks[s].split('\t')[0]
            rs = again.get(key, [])
            return rs and all(r.get('optimal', -1) == -1 and r.get('complete') for r in rs)
        kept = [(s, r) for s, r in kept if needed(s)]

    if args.avoid == 'push':
        checks = {s: '%s\t%s\t%d\tnopush' % (s, args.label, args.number) for s, _ in kept}
        again = explore(list(checks.values()), args.jobs, args.max_states)
        kept = [(s, r) for s, r in kept if again.get(s) and again[s][0].get('optimal', -1) > 0]

    seen = set()
    unique = []
    for s, r in sorted(kept, key=lambda k: -score(k[1], levels[k[0]])):
        key = levels[s].shape_key()
        if key in seen:
            continue
        seen.add(key)
        unique.append((s, r))
    print('%d candidates, %d kept' % (len(levels), len(unique)))
    for s, r in unique[:args.keep]:
        level = levels[s]
        print('; opt %d, %d states, %.0f shortest, %d dead, fires %d, %s' % (
            r['optimal'], r['states'], r['shortestSolutions'], r['dead'], r['stuckFires'], r['solution']))
        print('; ' + ', '.join(sorted({o['molecule'] + (' +H2' if o['hydrogen'] else '') for o in r['outcomes']})))
        for row in level.rows:
            print(row)
        for kind, pts in (('split', level.splitters), ('bond', level.bonders), ('rotate', level.rotators)):
            if pts:
                print(kind + ' ' + ' '.join('%d,%d' % pt for pt in pts))
        print()


if __name__ == '__main__':
    main()
