#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with every core (or
# $JOBS); the build type is RelWithDebInfo unless $BUILD_TYPE says otherwise.
# $TARGETS (names separated by blanks) builds only those targets and what
# they need; everything by default. Arguments are passed on to cmake's
# configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
targets=()
for target in ${TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}"
