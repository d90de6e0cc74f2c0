#!/usr/bin/env bash
# Sets up, builds the game in release and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_TESTS=OFF -DOV_BENCH=OFF -DOV_WERROR=ON >/dev/null
cmake --build "$build" --target ostra_vane -j"$(nproc)"
cd "$root"
exec "$build/src/ostra_vane" "$@"
