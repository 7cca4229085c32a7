#!/usr/bin/env bash
# Checks the shipped campaign. The level tool solves every level of the main
# pack and of the hydrogen variants breadth-first through the game's rules;
# then the design helper explores every level completely and fails on a
# repeated level, a solution that builds a molecule the game does not name
# (or names wrongly), a stuck prompt that fires where the level can still
# be solved, or level files that no longer match tools/design/campaign.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
for tool in quorvane-level quorvane-design; do
  if [ ! -x "$build/bin/$tool" ]; then
    echo "campaign: $build/bin/$tool is missing; build the target $tool" >&2
    exit 1
  fi
done

status=0
for pack in all.lvls HYDROGEN.lvls; do
  start=$(date +%s)
  if "$build/bin/quorvane-level" check "$root/assets/levels/$pack" >"$build/campaign-$pack.log" 2>&1; then
    echo "campaign: $pack solved in $(( $(date +%s) - start ))s: $(tail -n 1 "$build/campaign-$pack.log")"
  else
    echo "campaign: $pack failed" >&2
    grep -v '"solvable":true' "$build/campaign-$pack.log" >&2 || true
    status=1
  fi
done

start=$(date +%s)
if QUORVANE_DESIGN="$build/bin/quorvane-design" QUORVANE_LEVEL="$build/bin/quorvane-level" python3 "$root/tools/design/build.py" --check; then
  echo "campaign: every solution checked in $(( $(date +%s) - start ))s"
else
  status=1
fi
exit $status
