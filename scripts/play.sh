#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
BUILD_TYPE=Release bash "$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/bin/quorvane" "$@"
