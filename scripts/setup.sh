#!/usr/bin/env bash
# Installs everything the game and its tests need, only what is missing, then fetches and
# converts the third-party assets. Safe to run again: a set-up machine takes seconds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # toolchain
  cmake ninja-build g++ clang pkg-config libclang-rt-14-dev ccache
  # window, GL, headless GL
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  # maths, text, images, audio, scenes, logging
  libglm-dev libfreetype-dev libharfbuzz-dev libstb-dev libopenal-dev libvorbis-dev libogg-dev
  libtinygltf-dev nlohmann-json3-dev libspdlog-dev libfmt-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # asset conversion and checks
  librsvg2-bin woff2 sox xvfb xauth
  # the engine's built-in default font
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with the machine's Node.js where it has one; Debian's packages otherwise.
if ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

changed=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  changed=1
fi

status=0
"$root/tools/assets/fetch_assets.sh" || status=$?
case "$status" in
  0) ;;
  10) changed=1 ;;
  *) echo "setup: fetching the assets failed" >&2; exit "$status" ;;
esac

[ "$changed" -eq 0 ] && echo "setup: nothing needed"
exit 0
