#!/usr/bin/env bash
# Checks the floor plan of src/: every folder stands on a floor, and an
# #include "folder/file.h" may only point to a folder of a lower floor, or to
# a folder of its own floor that it is said to be built from (below). Fails
# naming file and line for each include that points elsewhere, and for a
# folder that stands on no floor.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

# From the top floor down; the folders of one floor on one line. A folder
# holds its subfolders unless they are named themselves.
floors='
app
menus levelselect puzzle
widgets
shell
puzzle/rules
data
engine
platform
'
# The screens built out of other screens: the level select shows levels, and
# opens from the title and hands back to it (its intro flag, its back button,
# its credits).
within='
levelselect>puzzle
levelselect>menus
'

cd "$root/src"
find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort |
  xargs grep -n -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v floors="$floors" -v within="$within" '
    BEGIN {
      n = split(floors, lines, "\n")
      level = 0
      for (i = n; i >= 1; i--) {
        if (lines[i] == "") continue
        level++
        m = split(lines[i], names, " ")
        for (j = 1; j <= m; j++) floor[names[j]] = level
      }
      n = split(within, pairs, "\n")
      for (i = 1; i <= n; i++) if (pairs[i] != "") allowed[pairs[i]] = 1
      bad = 0
    }
    # The named folder that holds path (a file path or a folder path).
    function folderOf(path,    d) {
      d = path
      while (d != "") {
        if (d in floor) return d
        if (d !~ /\//) return ""
        sub(/\/[^\/]*$/, "", d)
      }
      return ""
    }
    {
      split($0, parts, ":")
      file = parts[1]; line = parts[2]
      target = $0
      sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      dir = file; sub(/\/[^\/]*$/, "", dir)
      from = folderOf(dir)
      if (from == "") {
        if (!(dir in reported)) {
          print "floors: src/" dir "/ stands on no floor; give it one in scripts/test.d/floors.sh"
          reported[dir] = 1; bad++
        }
        next
      }
      if (target !~ /\//) next
      tdir = target; sub(/\/[^\/]*$/, "", tdir)
      to = folderOf(tdir)
      if (to == "" || to == from) next
      if (floor[to] < floor[from]) next
      if (floor[to] == floor[from] && ((from ">" to) in allowed)) next
      why = floor[to] > floor[from] ? "a higher floor" : "another folder of its own floor"
      print "floors: src/" file ":" line ": " from "/ includes " target " from " why
      bad++
    }
    END {
      if (bad) { print "floors: " bad " include(s) break the floor plan"; exit 1 }
      print "floors: every include points down the floor plan"
    }'
