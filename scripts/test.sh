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
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/engine/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 600
