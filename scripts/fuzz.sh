#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, kr_sim instrumented with ASan and UBSan) and runs each for
# the given seconds (default 60) on its corpus. A finding fails the script and its reproducer is
# printed as base64, so a CI log alone can replay it.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build/fuzz"
jobs="${OV_JOBS:-6}"
"$root/scripts/setup.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DOV_FUZZ=ON -DOV_TESTS=OFF -DOV_BENCH=OFF >/dev/null
targets=(config_fuzz config_play_fuzz sim_fuzz)
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

# Seeds: the hand-made ones of fuzz/corpus, and for the configuration targets the shipped
# configuration and the test fixtures. Inputs found earlier stay in the working corpus.
seeds_of() {
  case "$1" in
    sim_fuzz) echo "$root/fuzz/corpus/sim" ;;
    *) echo "$root/fuzz/corpus/config $root/config.json $root/kr_sim/tests/data/config/full.json" \
            "$root/kr_sim/tests/data/config/full_array.json $root/kr_sim/tests/data/sim_run/config.json" ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  for seed in $(seeds_of "$target"); do
    if [ -d "$seed" ]; then cp -n "$seed"/* "$corpus"/ 2>/dev/null || true; else cp -n "$seed" "$corpus"/; fi
  done
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=262144 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" 2>"$build/$target.log"; then
    status=1
    tail -60 "$build/$target.log"
    for found in "$artifacts"/*; do
      [ -f "$found" ] || continue
      echo "== reproducer $found (base64; replay: base64 -d > input && $build/fuzz/$target input)"
      base64 -w 100 "$found"
    done
  fi
  grep -E '^#[0-9]+ *DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$build/$target.log" || true
  grep -oE 'cov: [0-9]+ ft: [0-9]+' "$build/$target.log" | tail -1 | sed "s/^/$target final /" || true
done
exit "$status"
