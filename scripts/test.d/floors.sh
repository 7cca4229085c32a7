#!/usr/bin/env bash
# Checks the floor plan of src/ (scripts/floors.py), and first that the check
# itself sees every way an include can point up: on a small tree laid out as
# src/ is, it must report each include marked "planted" and nothing else.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fixture="$root/tests/scripts/floors/src"

want=$(cd "$fixture" && grep -rn 'planted' --include='*.*' . | grep -v 'README' |
  sed -E 's#^\./#src/#; s#^([^:]+:[0-9]+):.*#\1#' | sort)
got=$({ python3 "$root/scripts/floors.py" "$fixture" || true; } | sed -nE 's#^floors: (src/[^:]+:[0-9]+): .*#\1#p' | sort)
if [ "$want" != "$got" ]; then
  echo "floors: the check misses or invents breaks in its own test tree" >&2
  diff <(echo "$want") <(echo "$got") | sed 's/^/floors:   /' >&2 || true
  exit 1
fi
echo "floors: the check reports each of the $(grep -c . <<<"$want") planted includes of its test tree"

python3 "$root/scripts/floors.py" "$root/src"
