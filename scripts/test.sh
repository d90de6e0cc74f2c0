#!/usr/bin/env bash
# Sets up, builds and runs every test. `--sanitize` uses a separate build with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build/test"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_TESTS=ON -DOV_BENCH=ON -DOV_SANITIZE=OFF -DOV_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build/sanitize"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_TESTS=ON -DOV_BENCH=OFF -DOV_SANITIZE=ON -DOV_WERROR=ON)
fi

cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
jobs="${OV_JOBS:-$(nproc)}"
cmake --build "$build" -j"$jobs"

# Tests never need a sound card or a display: OpenAL's null device, EGL surfaceless.
export ALSOFT_DRIVERS=null
export EGL_PLATFORM=surfaceless
# ctest runs many drawing tests at once; the software rasteriser would start a thread per core in each.
export LP_NUM_THREADS="${LP_NUM_THREADS:-4}"
# GCC 12's leak checker records dynamic TLS blocks through __tls_get_addr, and its tracer can crash
# at exit walking them after a drawing test (the GL driver loads libraries with TLS at run time).
# Not recording them avoids that; the blocks are heap blocks reachable through each thread's TLS,
# which is still scanned, so leaks are still found.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/engine/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# LeakSanitizer's own tracer can die at exit (seen under heavy load, with the driver's threads alive)
# after every test in the binary passed; that is no verdict on the code, so such tests run once more.
# A test whose tracer dies again (for some tests it does every time) runs a last time with the leak
# check off, so the address and undefined-behaviour checks still judge it. Any other failure fails
# the run.
only_tracer_crashes() {
  local tmp="$build/Testing/Temporary"
  [ -s "$tmp/LastTestsFailed.log" ] || return 1
  awk '
    FNR == NR { sub(/^[0-9]+:/, ""); failed[$0] = 1; next }
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name) }
    /^\[  PASSED  \]/ { passed[name] = 1 }
    /LeakSanitizer has encountered a fatal error/ { tracer[name] = 1 }
    END { for (n in failed) if (!(passed[n] && tracer[n])) exit 1 }
  ' "$tmp/LastTestsFailed.log" "$tmp/LastTest.log"
}
if ! ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 600; then
  only_tracer_crashes || exit 1
  echo "LeakSanitizer's tracer crashed after passing tests; running those once more:"
  sed 's/^[0-9]*://' "$build/Testing/Temporary/LastTestsFailed.log"
  if ! ctest --test-dir "$build" --rerun-failed --output-on-failure --timeout 600; then
    only_tracer_crashes || exit 1
    echo "The tracer crashed again; running those without the leak check:"
    sed 's/^[0-9]*://' "$build/Testing/Temporary/LastTestsFailed.log"
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir "$build" --rerun-failed --output-on-failure \
      --timeout 600
  fi
fi
