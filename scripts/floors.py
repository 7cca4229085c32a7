#!/usr/bin/env python3
"""Checks the floor plan of a source tree (src/ unless a folder is given).

Every folder stands on a floor, and a file may include only what its floor
stands on: the floors below it that it builds on, never a floor above, never a
folder beside it (but for the two the README names). Every include form is
read: quotes and angle brackets, paths through "../", any file ending. An
include is resolved the way the compiler resolves it (quotes: beside the file
first, then the include root; angle brackets: the include root) and judged by
the file it reaches, so "../shell/G.h" and <shell/G.h> count as "shell/G.h".

Prints one line per include that breaks the plan, naming file and line, and
exits 1 when there is any. With --graph it prints instead which folder
includes which, and how often.
"""
import collections
import os
import re
import sys

# What each floor builds on directly; a floor may include everything below
# the floors it builds on. The rules and the level data are headless: they
# know no engine, platform or window.
BUILDS_ON = {
    "app": ["menus", "levelselect", "puzzle"],
    "menus": ["widgets"],
    "levelselect": ["widgets"],
    "puzzle": ["widgets"],
    "widgets": ["shell"],
    "shell": ["rules", "engine"],
    "rules": ["data"],
    "data": [],
    "engine": ["platform"],
    "platform": [],
}

# The screens built out of other screens: the level select shows levels, and
# opens from the title and hands back to it (its intro flag, its back button,
# its credits).
WITHIN = {("levelselect", "puzzle"), ("levelselect", "menus")}

SOURCE_ENDINGS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".tcc", ".inc",
                  ".c", ".cc", ".cpp", ".cxx", ".c++", ".cppm", ".ixx")
INCLUDE = re.compile(r'^\s*#\s*include\b\s*(.*)$')
TARGET = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)')


def below(floor, seen=None):
    """Every floor that `floor` may include, its own excepted."""
    seen = set() if seen is None else seen
    for lower in BUILDS_ON[floor]:
        if lower not in seen:
            seen.add(lower)
            below(lower, seen)
    return seen


def floor_of(rel):
    """The floor of a path relative to the root: its longest named folder."""
    parts = rel.split("/")
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if folder in BUILDS_ON:
            return folder
    return None


def resolve(root, including, quoted, target):
    """The path (relative to root) the include reaches inside root, or None
    for a header from outside (the C++ library, SDL, ...). A path that leaves
    root is returned as it is, starting with '../'."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(os.path.dirname(including), target))
    candidates.append(target)
    for candidate in candidates:
        rel = os.path.normpath(candidate)
        if os.path.exists(os.path.join(root, rel)):
            return rel
    # A header the tree does not hold but whose path names one of our
    # folders still tells where it points.
    rel = os.path.normpath(target)
    if floor_of(rel) is not None:
        return rel
    return None


def check(root, edges=None):
    """The includes of the tree that break the plan; `edges`, a Counter,
    gains one count per include from one floor to another."""
    problems = []
    unplaced = set()
    allowed = {floor: below(floor) for floor in BUILDS_ON}
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            here = floor_of(rel)
            with open(path, encoding="utf-8", errors="replace") as source:
                lines = source.read().splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                where = f"{os.path.basename(root)}/{rel}:{number}"
                if here is None:
                    folder_rel = os.path.dirname(rel)
                    if folder_rel not in unplaced:
                        unplaced.add(folder_rel)
                        problems.append(f"{where}: {os.path.basename(root)}/{folder_rel}/ stands on no floor; "
                                        "give it one in scripts/floors.py")
                    continue
                form = TARGET.match(match.group(1).strip())
                if not form:
                    problems.append(f"{where}: an include through a macro cannot be checked: {line.strip()}")
                    continue
                quoted = form.group(1) is not None
                target = form.group(1) or form.group(2)
                reached = resolve(root, rel, quoted, target)
                if reached is None:
                    continue
                if reached.startswith(".."):
                    problems.append(f"{where}: {here}/ includes {target}, which lies outside the source tree")
                    continue
                there = floor_of(reached)
                if edges is not None and there is not None and there != here:
                    edges[(here, there)] += 1
                if there is None:
                    problems.append(f"{where}: {here}/ includes {target}, which stands on no floor")
                elif there == here or there in allowed[here] or (here, there) in WITHIN:
                    continue
                else:
                    why = "a floor above it" if here in allowed[there] else "a floor it does not stand on"
                    problems.append(f"{where}: {here}/ includes {target} ({reached}) from {why}")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    graph = "--graph" in args
    args = [a for a in args if a != "--graph"]
    root = os.path.abspath(args[0] if args else os.path.join(here, "..", "src"))
    edges = collections.Counter()
    problems = check(root, edges)
    if graph:
        for (source, target), count in sorted(edges.items()):
            print(f"{source} -> {target} ({count})")
        return 0
    for problem in problems:
        print("floors: " + problem)
    if problems:
        print(f"floors: {len(problems)} include(s) break the floor plan")
        return 1
    print("floors: every include points down the floor plan")
    return 0


if __name__ == "__main__":
    sys.exit(main())
