"""Reading the campaign source and writing the game's level files.

The campaign is written by hand in tools/design/campaign.txt: every level as
a small picture of its grid, the packs, the map and its doors. This module
reads that text; the level tool (quorvane-level) writes the level strings
and the level-pack text the game reads from it.

Grid letters: '#' wall, '.' floor, '*' player switcher; atoms by element
letter, lower case free, upper case player-controlled: h/H hydrogen,
o/O oxygen, n/N nitrogen, c/C carbon, p/P phosphorus, s/S sulfur,
e/E helium. Corner pieces follow the grid as lines "split x,y ...",
"bond x,y ..." and "rotate x,y ...": point (x, y) is the upper-left corner
of cell (x, y).
"""

import colorsys
import json
import os
import subprocess

TILE_CODES = {
    '#': 0, '.': 5, '*': 10,
    'h': 1, 'o': 2, 'n': 3, 'c': 4, 'p': 15, 's': 17, 'e': 19,
    'H': 6, 'O': 7, 'N': 8, 'C': 9, 'P': 16, 'S': 18, 'E': 20,
}
GRID_CHARS = set(TILE_CODES)
SIZE = 10
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def level_tool():
    """The level tool, built beside the design tool (see README.md)."""
    if 'QUORVANE_LEVEL' in os.environ:
        return os.environ['QUORVANE_LEVEL']
    design = os.environ.get('QUORVANE_DESIGN', os.path.join(ROOT, 'build-campaign', 'bin', 'quorvane-design'))
    return os.path.join(os.path.dirname(design), 'quorvane-level')


def level_strings(levels, keep=()):
    """The level strings (format "B") of the levels, written by the level
    tool. A level found in one of the `keep` files keeps the string it has
    there, and so its identity (the MD5 of the string), whatever zlib build
    compresses it now."""
    if not levels:
        return []
    lines = ''.join(json.dumps(level.tool_json()) + '\n' for level in levels)
    command = [level_tool(), 'encode']
    for path in keep:
        command += ['--keep', path]
    out = subprocess.run(command, input=lines, capture_output=True, text=True).stdout
    results = [json.loads(line) for line in out.splitlines()]
    if len(results) != len(levels) or any('string' not in r for r in results):
        raise SourceError('the level tool could not write the levels: %s' % out.strip())
    return [r['string'] for r in results]


class Level:
    def __init__(self, key, name, pack=None):
        self.key = key
        self.name = name
        self.pack = pack
        self.rows = []
        self.splitters = []
        self.bonders = []
        self.rotators = []
        self.number = 0
        self.line = 0

    def grid(self):
        """The 10 x 10 grid, padded with walls, indexed [y][x]."""
        rows = [r.ljust(SIZE, '#') for r in self.rows]
        rows += ['#' * SIZE] * (SIZE - len(rows))
        return rows

    def level_string(self, keep=()):
        """The level string: see level_strings."""
        return level_strings([self], keep)[0]

    def tool_json(self):
        """The level as the level tool reads it: tile codes by row, corner
        pieces as [x, y]."""
        return {
            'tiles': [[TILE_CODES[c] for c in row] for row in self.grid()],
            'splitters': [list(p) for p in self.splitters],
            'bonders': [list(p) for p in self.bonders],
            'rotators': [list(p) for p in self.rotators],
        }

    def shape_key(self):
        """The level up to moving it around the grid and mirroring it, for
        finding levels that are the same puzzle."""
        grid = self.grid()
        cells = {(x, y): grid[y][x] for y in range(SIZE) for x in range(SIZE) if grid[y][x] != '#'}
        pieces = [('s', p) for p in self.splitters] + [('b', p) for p in self.bonders] + \
                 [('r', p) for p in self.rotators]
        keys = []
        for flip_x in (False, True):
            for flip_y in (False, True):
                for swap in (False, True):
                    def tf(x, y, corner=False):
                        m = SIZE if corner else SIZE - 1
                        if flip_x:
                            x = m - x
                        if flip_y:
                            y = m - y
                        return (y, x) if swap else (x, y)
                    c2 = sorted((tf(x, y), v) for (x, y), v in cells.items())
                    p2 = sorted((k, tf(x, y, True)) for k, (x, y) in pieces)
                    if not c2:
                        keys.append(('', ''))
                        continue
                    mx = min(p[0][0] for p in c2)
                    my = min(p[0][1] for p in c2)
                    c3 = tuple(((x - mx, y - my), v) for (x, y), v in c2)
                    p3 = tuple((k, (x - mx, y - my)) for k, (x, y) in p2)
                    keys.append((c3, p3))
        return min(keys)


class Pack:
    def __init__(self, key, name):
        self.key = key
        self.name = name
        self.color = 0
        self.levels = []
        self.number = 0


class Campaign:
    def __init__(self):
        self.packs = []
        self.levels = []     # every level in list order
        self.layout = []     # rows of level keys or None
        self.bonus_rows = []
        self.doors = []      # (from key, to key)
        self.start = None

    def by_key(self):
        return {level.key: level for level in self.levels}


class SourceError(Exception):
    pass


def parse(text):
    campaign = Campaign()
    pack = None
    level = None
    section = 'levels'
    for number, raw in enumerate(text.split('\n'), 1):
        line = raw.rstrip()
        if line.startswith(';'):
            continue
        if not line.strip():
            level = None
            continue
        words = line.split()
        if section == 'levels' and level is not None and set(line) <= GRID_CHARS:
            if len(line) > SIZE or len(level.rows) >= SIZE:
                raise SourceError('line %d: a grid is at most 10 x 10' % number)
            level.rows.append(line)
            continue
        head = words[0]
        if head == 'pack':
            pack = Pack(words[1], ' '.join(words[2:]))
            campaign.packs.append(pack)
            section = 'levels'
        elif head == 'color':
            pack.color = int(words[1], 16)
        elif head == 'level':
            level = Level(words[1], ' '.join(words[2:]), pack)
            level.line = number
            campaign.levels.append(level)
            pack.levels.append(level)
        elif head in ('split', 'bond', 'rotate'):
            target = {'split': level.splitters, 'bond': level.bonders, 'rotate': level.rotators}[head]
            for word in words[1:]:
                x, y = (int(v) for v in word.split(','))
                target.append((x, y))
        elif head == 'layout':
            section = 'layout'
        elif head == 'bonusrows':
            section = 'bonusrows'
        elif head == 'doors':
            for word in words[1:]:
                a, b = word.split('>')
                campaign.doors.append((a, b))
        elif head == 'start':
            campaign.start = words[1]
        elif section in ('layout', 'bonusrows'):
            row = [None if w == '.' else w for w in words]
            (campaign.layout if section == 'layout' else campaign.bonus_rows).append(row)
        else:
            raise SourceError('line %d: cannot read "%s"' % (number, line))
    for i, level in enumerate(campaign.levels, 1):
        level.number = i
    for i, pack in enumerate(campaign.packs, 2):
        pack.number = i
    return campaign


def pale(color):
    """The pale companion of a pack colour: its hue, a fifth of its
    saturation, full value."""
    r, g, b = ((color >> s) & 0xFF for s in (16, 8, 0))
    h, s, _ = colorsys.rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0)
    r, g, b = colorsys.hsv_to_rgb(h, s * 0.2, 1.0)
    return (round(r * 255) << 16) | (round(g * 255) << 8) | round(b * 255)


def cells(campaign):
    """Every placed level key with its cell, the bonus rows below the map."""
    rows = campaign.layout + campaign.bonus_rows
    out = {}
    for y, row in enumerate(rows):
        for x, key in enumerate(row):
            if key is not None:
                if key in out:
                    raise SourceError('%s stands twice on the map' % key)
                out[key] = (x, y)
    return out


def level_pack_text(campaign, keep=()):
    """The level-pack text, version 3, as the level tool writes it; the
    levels' strings as level_strings writes them."""
    keys = campaign.by_key()
    where = cells(campaign)
    doors = []
    for a, b in campaign.doors:
        (ax, ay), (bx, by) = where[a], where[b]
        if abs(ax - bx) + abs(ay - by) != 1:
            raise SourceError('door %s>%s joins cells that do not touch' % (a, b))
        doors.append([[ax, ay], [bx, by]])
    pack = {
        'levels': [dict(level.tool_json(), name=level.name) for level in campaign.levels],
        'layout': [[keys[k].number if k else 0 for k in row] for row in campaign.layout + campaign.bonus_rows],
        'start': keys[campaign.start].number,
        'bonusRows': len(campaign.bonus_rows),
        'doors': doors,
        'packs': [{'name': p.name, 'color': '%06X' % p.color, 'color2': '%06X' % pale(p.color),
                   'levels': [level.number for level in p.levels]} for p in campaign.packs],
    }
    command = [level_tool(), 'write']
    for path in keep:
        command += ['--keep', path]
    out = subprocess.run(command, input=json.dumps(pack), capture_output=True, text=True).stdout
    result = json.loads(out) if out.strip() else {}
    if 'text' not in result:
        raise SourceError('the level tool could not write the pack: %s' % out.strip())
    return result['text']


# --- Molecule pictures -------------------------------------------------------
#
# One picture per molecule for the credits roll (text/completed-molecules.txt):
# the atoms in place; the roll bonds them greedily, so each picture is laid
# out for that greedy pass to find the true bonds (see picture_shape).

PICTURES = [
    ('MOLECULE_HYDROGEN', ['hh']),
    ('MOLECULE_OXYGEN', ['oo']),
    ('MOLECULE_NITROGEN', ['nn']),
    ('MOLECULE_WATER', ['hoh']),
    ('MOLECULE_HYDROGEN_PEROXIDE', ['hooh']),
    ('MOLECULE_TRIOXIDANE', ['hoooh']),
    ('MOLECULE_TETRAOXIDANE', ['hooooh']),
    ('MOLECULE_AMMONIA', ['.h.', 'hnh']),
    ('MOLECULE_HYDRAZINE', ['.hh.', 'hnnh']),
    ('MOLECULE_DIAZENE', ['hnnh']),
    ('MOLECULE_HYDROXYLAMINE', ['.h..', 'hnoh']),
    ('MOLECULE_NITROXYL', ['hno']),
    ('MOLECULE_NITROUS_ACID', ['hono']),
    ('MOLECULE_METHANE', ['.h.', 'hch', '.h.']),
    ('MOLECULE_ETHANE', ['.hh.', 'hcch', '.hh.']),
    ('MOLECULE_PROPANE', ['.hhh.', 'hccch', '.hhh.']),
    ('MOLECULE_ETHYLENE', ['.hh.', 'hcch']),
    ('MOLECULE_ACETYLENE', ['hcch']),
    ('MOLECULE_DIACETYLENE', ['hcccch']),
    ('MOLECULE_CARBON_DIOXIDE', ['oco']),
    ('MOLECULE_FORMALDEHYDE', ['.h.', 'hco']),
    ('MOLECULE_METHANOL', ['.h..', 'hcoh', '.h..']),
    ('MOLECULE_FORMIC_ACID', ['.o..', 'hcoh']),
    ('MOLECULE_CARBONIC_ACID', ['..o..', 'hocoh']),
    ('MOLECULE_ETHANOL', ['.hh..', 'hccoh', '.hh..']),
    ('MOLECULE_DIMETHYL_ETHER', ['.h.h.', 'hcoch', '.h.h.']),
    ('MOLECULE_ACETALDEHYDE', ['.hh.', 'hcco', '.h..']),
    ('MOLECULE_ACETIC_ACID', ['.ho..', 'hccoh', '.h...']),
    ('MOLECULE_METHYL_FORMATE', ['.o.h.', 'hcoch', '...h.']),
    ('MOLECULE_ETHYLENE_GLYCOL', ['..hh..', 'hoccoh', '..hh..']),
    ('MOLECULE_ACETONE', ['.hoh.', 'hccch', '.h.h.']),
    ('MOLECULE_KETENE', ['.h..', 'hcco']),
    ('MOLECULE_GLYOXAL', ['.hh.', 'occo']),
    ('MOLECULE_OXALIC_ACID', ['ho...', 'occoh', '..o..']),
    ('MOLECULE_HYDROGEN_CYANIDE', ['hcn']),
    ('MOLECULE_CYANOGEN', ['nccn']),
    ('MOLECULE_CYANOACETYLENE', ['hcccn']),
    ('MOLECULE_ACETONITRILE', ['.h..', 'hccn', '.h..']),
    ('MOLECULE_METHYLAMINE', ['.hh.', 'hcnh', '.h..']),
    ('MOLECULE_FORMAMIDE', ['.o..', 'hcnh', '..h.']),
    ('MOLECULE_UREA', ['hoh', 'ncn', 'h.h']),
    ('MOLECULE_GLYCINE', ['hho..', 'nccoh', 'hh...']),
    ('MOLECULE_PHOSPHORIC_ACID', ['..o..', 'hopoh', '..o..', '..h..']),
    ('MOLECULE_PHOSPHOROUS_ACID', ['..o..', 'hopoh', '..h..']),
    ('MOLECULE_HYPOPHOSPHOROUS_ACID', ['..o.', 'hoph', '..h.']),
    ('MOLECULE_SULFURIC_ACID', ['..o..', 'hosoh', '..o..']),
    ('MOLECULE_SULFUR_TRIOXIDE', ['.o.', 'oso']),
    ('MOLECULE_SULFAMIC_ACID', ['.ho..', 'hnsoh', '..o..']),
    ('MOLECULE_METHANESULFONIC_ACID', ['.ho..', 'hcsoh', '.ho..']),
    ('MOLECULE_DIMETHYL_SULFONE', ['.hoh.', 'hcsch', '.hoh.']),
    ('MOLECULE_PEROXYMONOSULFURIC_ACID', ['...o..', 'hoosoh', '...o..']),
    # Last: the trade-show slideshow starts its cycle again after helium.
    ('MOLECULE_HELIUM', ['e']),
]

# Phosphorus and sulfur take no part in the roll's greedy bonding (their
# pictures show the atoms in place, their own bonds undrawn), so the shapes
# of their molecules are written out.
SHAPES = {
    'MOLECULE_PHOSPHORIC_ACID': 'H(O) H(O) H(O) O(H,P) O(H,P) O(H,P) O(=P) P(=O,O,O,O)',
    'MOLECULE_PHOSPHOROUS_ACID': 'H(O) H(O) H(P) O(H,P) O(H,P) O(=P) P(=O,H,O,O)',
    'MOLECULE_HYPOPHOSPHOROUS_ACID': 'H(O) H(P) H(P) O(H,P) O(=P) P(=O,H,H,O)',
    'MOLECULE_SULFURIC_ACID': 'H(O) H(O) O(=S) O(=S) O(H,S) O(H,S) S(=O,=O,O,O)',
    'MOLECULE_SULFUR_TRIOXIDE': 'O(=S) O(=S) O(=S) S(=O,=O,=O)',
    'MOLECULE_SULFAMIC_ACID': 'H(N) H(N) H(O) N(H,H,S) O(=S) O(=S) O(H,S) S(=O,=O,N,O)',
    'MOLECULE_METHANESULFONIC_ACID': 'C(H,H,H,S) H(C) H(C) H(C) H(O) O(=S) O(=S) O(H,S) S(=O,=O,C,O)',
    'MOLECULE_DIMETHYL_SULFONE': 'C(H,H,H,S) C(H,H,H,S) H(C) H(C) H(C) H(C) H(C) H(C) O(=S) O(=S) S(=O,=O,C,C)',
    'MOLECULE_PEROXYMONOSULFURIC_ACID': 'H(O) H(O) O(=S) O(=S) O(H,O) O(H,S) O(O,S) S(=O,=O,O,O)',
}

ELEMENT = {'h': 'H', 'o': 'O', 'n': 'N', 'c': 'C', 'p': 'P', 's': 'S', 'e': 'He'}
BONDS = {'h': 1, 'o': 2, 'n': 3, 'c': 4, 'p': 5, 's': 6, 'e': 0}


def picture_level(rows):
    """A picture as a level: the molecule on floor in a walled grid."""
    level = Level('', '', None)
    level.rows = ['#' * (len(rows[0]) + 2)] + ['#' + r.replace('.', '.') + '#' for r in rows]
    level.rows += ['#' * (len(rows[0]) + 2)]
    return level


def picture_strings(keep=()):
    """Every picture's level string, in the order of PICTURES."""
    return level_strings([picture_level(rows) for _, rows in PICTURES], keep)


def shape_text(atoms, bonds):
    """The fingerprint the design tool prints: see MoleculeShape.h."""
    partners = {i: {} for i in range(len(atoms))}
    for a, b in bonds:
        partners[a][b] = partners[a].get(b, 0) + 1
        partners[b][a] = partners[b].get(a, 0) + 1
    seen = set()
    molecules = []
    for start in range(len(atoms)):
        if start in seen:
            continue
        stack, group = [start], []
        seen.add(start)
        while stack:
            i = stack.pop()
            group.append(i)
            for j in partners[i]:
                if j not in seen:
                    seen.add(j)
                    stack.append(j)
        texts = []
        for i in group:
            parts = sorted({1: '', 2: '=', 3: '#'}[n] + ELEMENT[atoms[j][2]] for j, n in partners[i].items())
            texts.append('%s(%s)' % (ELEMENT[atoms[i][2]], ','.join(parts)))
        molecules.append(' '.join(sorted(texts)))
    return ' + '.join(sorted(molecules))


def picture_shape(rows):
    """The molecule the credits roll draws from a picture: its greedy passes,
    capacity 1 to 4, up to four sweeps each, partners of capacity 4 down to 1
    in grid order (column by column)."""
    atoms = [(x, y, rows[y][x]) for x in range(max(len(r) for r in rows)) for y in range(len(rows))
             if x < len(rows[y]) and rows[y][x] in BONDS]
    used = [0] * len(atoms)
    bonds = []
    for c in (1, 2, 3, 4):
        for i, (ax, ay, ae) in enumerate(atoms):
            if BONDS[ae] != c:
                continue
            for _ in range(4):
                if used[i] >= c:
                    break
                for p in (4, 3, 2, 1):
                    for j, (bx, by, be) in enumerate(atoms):
                        if used[i] >= c:
                            break
                        if BONDS[be] == p and used[j] < p and abs(ax - bx) + abs(ay - by) == 1:
                            bonds.append((i, j))
                            used[i] += 1
                            used[j] += 1
    return shape_text(atoms, bonds)


def expected_shapes():
    """Molecule name → fingerprint, for single molecules and for the
    several-molecule names (ids joined by ".")."""
    shapes = {}
    for name, rows in PICTURES:
        shapes[name] = picture_shape(rows)
    shapes.update(SHAPES)
    return shapes


def shape_of_name(name, shapes):
    parts = name.split('.')
    if any(p not in shapes for p in parts):
        return None
    return ' + '.join(sorted(shapes[p] for p in parts))


def outcome_ok(outcome, shapes):
    """Whether a way of solving a level builds what the game names: the
    named molecule's shape, or, in a level with helium (always named after
    it), known molecules beside the helium atoms."""
    if not outcome['named']:
        return False
    if outcome['molecule'] != 'MOLECULE_HELIUM':
        return shape_of_name(outcome['molecule'], shapes) == outcome['shape']
    known = set(shapes.values())
    return all(part in known for part in outcome['shape'].split(' + '))
