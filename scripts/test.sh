#!/usr/bin/env bash
# Installs what the game needs, builds it and runs every test.
# Tests that need a display get an Xvfb started here; sound runs through
# OpenAL's loopback device, so no audio hardware is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  fi
done
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done

export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
export XDG_DATA_HOME="$build/testtmp/xdg"
mkdir -p "$XDG_DATA_HOME"

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
for extra in "$root"/scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  BUILD_DIR="$build" bash "$extra"
done
