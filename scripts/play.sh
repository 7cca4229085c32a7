#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Arguments are passed
# to the game (name=value launch parameters such as editor=1).
# It builds the same way as scripts/test.sh, so the two share one build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/quorvane" "$@"
