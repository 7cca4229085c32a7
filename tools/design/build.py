#!/usr/bin/env python3
"""Writes the campaign's files from tools/design/campaign.txt and checks
every level through the game's own rules.

  build.py [--check] [--table FILE]

Writes assets/levels/all.lvls, assets/levels/HYDROGEN.lvls (the levels whose
every solution makes hydrogen) and assets/text/completed-molecules.txt, then
explores every level with quorvane-design (build it first: the target
quorvane-design in build-campaign/) and fails when a level
  - cannot be solved, or its state space is too big to settle,
  - can be solved by building a molecule the game does not name, or names
    wrongly (every solution counts, not only the shortest),
  - makes hydrogen in some solutions but not in all,
  - sets off a stuck test in a position that can still be solved,
  - repeats another level (moved or mirrored).
With --check nothing is written: the files must already match the source
(CI runs this). With --table it also writes the campaign table (markdown).
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, HERE)
import campaign  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
LEVELS = os.path.join(ROOT, 'assets', 'levels')
TEXT = os.path.join(ROOT, 'assets', 'text')

# Levels whose stuck tests are tied to their label or number: each must
# fire somewhere (and, like every stuck test, only where the level can no
# longer be solved).
LABELS = ("LET'S GO", 'PUSH', 'CELL')
NUMBERS = (5, 102)
BONUS_PACK = 'Z'
MINIMUM_LEVELS = 102
MINIMUM_HYDROGEN = 13


def fail(message):
    print('build: ' + message, file=sys.stderr)
    sys.exit(1)


def check_source(c):
    keys = [level.key for level in c.levels]
    if len(set(keys)) != len(keys):
        fail('two levels share a key')
    names = [level.name for level in c.levels]
    for name in names:
        if names.count(name) > 1:
            fail('two levels are named "%s"' % name)
    for label in LABELS:
        if label not in names:
            fail('no level is labelled "%s"' % label)
    if len(c.levels) < MINIMUM_LEVELS:
        fail('%d levels, fewer than %d' % (len(c.levels), MINIMUM_LEVELS))
    seen = {}
    for level in c.levels:
        key = level.shape_key()
        if key in seen:
            fail('%s repeats %s' % (level.key, seen[key]))
        seen[key] = level.key
    where = campaign.cells(c)
    for level in c.levels:
        if level.key not in where:
            fail('%s is not on the map' % level.key)
        bonus_row = where[level.key][1] >= len(c.layout)
        if bonus_row != (level.pack.key == BONUS_PACK):
            fail('%s stands in the wrong rows' % level.key)


def audit(pack_file):
    tool = os.environ.get('QUORVANE_DESIGN', os.path.join(ROOT, 'build-campaign', 'bin', 'quorvane-design'))
    out = subprocess.run([tool, 'audit', pack_file, '--assets', os.path.join(ROOT, 'assets')],
                         capture_output=True, text=True, check=True).stdout
    return {r['level']: r for r in (json.loads(line) for line in out.splitlines())}


def check_levels(c, results):
    shapes = campaign.expected_shapes()
    problems = []
    for level in c.levels:
        r = results[level.number]
        where = '%d %s (%s, line %d)' % (level.number, level.name, level.key, level.line)
        if not r['complete']:
            problems.append(where + ': too many states to settle')
        if r['optimal'] < 0:
            problems.append(where + ': cannot be solved')
        for o in r['outcomes']:
            if not campaign.outcome_ok(o, shapes):
                problems.append(where + ': a solution builds %s, named %s' % (o['shape'], o['molecule']))
        hydrogen = {o['hydrogen'] for o in r['outcomes']}
        if len(hydrogen) > 1:
            problems.append(where + ': hydrogen is made in some solutions only')
        if (level.number in NUMBERS or level.name in ('PUSH', 'CELL')) and r['stuckFires'] == 0:
            problems.append(where + ': its own stuck test never fires')
        if r['stuckFalse']:
            problems.append(where + ': the %s fires after %s, which can still be solved' %
                            (r['stuckFalseTest'], r['stuckFalsePath']))
    return problems


def table(c, results):
    lines = ['| # | pack | label | formula | molecule | optimal | states |', '|---|---|---|---|---|---|---|']
    for level in c.levels:
        r = results[level.number]
        molecules = sorted({o['molecule'] for o in r['outcomes']})
        pack = level.pack.name
        lines.append('| %d | %s | %s | %s | %s | %d | %d |' % (
            level.number, pack, level.name, r['formula'].strip(), ', '.join(molecules), r['optimal'], r['states']))
    return '\n'.join(lines) + '\n'


def write(path, text):
    with open(path, 'w', newline='\n') as f:
        f.write(text)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--check', action='store_true', help='write nothing; fail when a file is out of date')
    p.add_argument('--table')
    args = p.parse_args()

    with open(os.path.join(HERE, 'campaign.txt')) as f:
        c = campaign.parse(f.read())
    check_source(c)

    pack_file = os.path.join(LEVELS, 'all.lvls')
    keep = [pack_file] if os.path.exists(pack_file) else []
    files = {pack_file: campaign.level_pack_text(c, keep)}
    if args.check:
        up_to_date(files)
    else:
        write(pack_file, files[pack_file])
    results = audit(pack_file)
    problems = check_levels(c, results)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        fail('%d problems' % len(problems))

    hydrogen = [level for level in c.levels if all(o['hydrogen'] for o in results[level.number]['outcomes'])]
    if len(hydrogen) < MINIMUM_HYDROGEN:
        fail('only %d levels make hydrogen' % len(hydrogen))
    # No final line break: the game keys every line, an empty one too.
    pictures_file = os.path.join(TEXT, 'completed-molecules.txt')
    pictures = campaign.picture_strings([pictures_file] if os.path.exists(pictures_file) else [])
    files = {
        os.path.join(LEVELS, 'HYDROGEN.lvls'): '\n'.join(campaign.level_strings(hydrogen, keep)),
        pictures_file:
            '\n'.join('%s\t%s' % (name, string) for (name, _), string in zip(campaign.PICTURES, pictures)) + '\n',
    }
    if args.check:
        up_to_date(files)
    else:
        for path, text in files.items():
            write(path, text)

    if args.table:
        write(args.table, table(c, results))
    states = sum(r['states'] for r in results.values())
    print('%d levels, %d making hydrogen, %d states in all' % (len(c.levels), len(hydrogen), states))


def up_to_date(files):
    for path, text in files.items():
        with open(path, newline='') as f:
            if f.read() != text:
                fail('%s is out of date: run tools/design/build.py' % os.path.relpath(path, ROOT))


if __name__ == '__main__':
    main()
