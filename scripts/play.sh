#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Arguments are passed
# to the game (name=value launch parameters such as editor=1).
# It builds only the game and the tools that make its pictures, sounds and
# music, in the build folder that scripts/test.sh shares and completes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
TARGETS=quorvane bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/quorvane" "$@"
