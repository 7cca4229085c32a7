#!/usr/bin/env bash
# Installs what the game needs, builds it and runs every test: the ctest
# suite, then each check in scripts/test.d/ (the campaign check, a short fuzz
# run). Tests that need a display get an Xvfb started here; sound runs
# through OpenAL's loopback device, so no audio hardware is needed.
# Exits non-zero when anything failed; the last line sums it up.
#
# SANITIZE=1 runs it all on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/ (or $BUILD_DIR): the first
# report of a memory fault or of undefined behaviour fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
configure=()
timeout=300
if [ "${SANITIZE:-0}" = 1 ]; then
  export BUILD_DIR=${BUILD_DIR:-$root/build-sanitize}
  configure+=(-DQUORVANE_SANITIZE=ON)
  # The sanitizers slow a program down several times over.
  timeout=1200
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
BUILD_DIR="$build" bash "$root/scripts/build.sh" "${configure[@]}"

# Xvfb picks a free display itself and tells us its number.
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "${display_file:-}"
}
trap cleanup EXIT
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "test: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"

export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
export XDG_DATA_HOME="$build/testtmp/xdg"
mkdir -p "$XDG_DATA_HOME"

# The game draws only with the fonts it ships. The tests run with a font
# configuration that names no font folder at all, so fonts installed on this
# machine can never make a run green.
mkdir -p "$build/testtmp/fontcache"
export FONTCONFIG_FILE="$build/testtmp/fonts.conf"
cat >"$FONTCONFIG_FILE" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$build/testtmp/fontcache</cachedir>
</fontconfig>
EOF

passed=0 failed=0 skipped=0
log="$build/ctest.log"
if (cd "$build" && ctest --output-on-failure -j "${TEST_JOBS:-$(nproc)}" --timeout "$timeout") 2>&1 | tee "$log"; then :; fi
summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
if [ -n "$summary" ]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  passed=$((total - bad - skipped))
  failed=$bad
else
  echo "test: ctest gave no summary" >&2
  failed=$((failed + 1))
fi

for extra in "$root"/scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  if BUILD_DIR="$build" bash "$extra"; then
    passed=$((passed + 1))
  else
    echo "test: $(basename "$extra") failed" >&2
    failed=$((failed + 1))
  fi
done

echo "summary: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
