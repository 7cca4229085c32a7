#!/usr/bin/env bash
# Short fuzz run for CI: builds every fuzz target that has a seed corpus in
# fuzz/corpus/<target>/ with clang and libFuzzer in "$BUILD_DIR-fuzz", runs
# each for FUZZ_SECONDS (20 by default; FUZZ_JOBS build jobs) and fails on any crash, leak or
# sanitizer report. The long run is described in fuzz/README.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}-fuzz
seconds=${FUZZ_SECONDS:-20}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is missing (scripts/packages.txt lists it)" >&2
  exit 1
fi

targets=()
for corpus in "$root"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  [ -f "$root/fuzz/$name.cpp" ] && targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets with a corpus"
  exit 0
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_FUZZ=ON -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-${JOBS:-$(nproc)}}" --target "${targets[@]}"

status=0
for name in "${targets[@]}"; do
  # New inputs go to a scratch folder; the committed seeds stay as they are.
  work="$build/fuzz-work/$name"
  mkdir -p "$work" "$build/fuzz-artifacts"
  echo "== fuzz $name for ${seconds}s"
  if ! "$build/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" \
       "$work" "$root/fuzz/corpus/$name" >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name failed; the input is in $build/fuzz-artifacts/" >&2
    tail -n 40 "$build/fuzz-$name.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/fuzz-$name.log" || true
  fi
done
exit $status
