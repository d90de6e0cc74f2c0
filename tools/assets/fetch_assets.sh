#!/usr/bin/env bash
# Fetches the third-party asset packages into .cache/npm (only when missing) and converts them
# into assets/fonts and assets/icons (only what is missing or out of date). Prints nothing when
# there is nothing to do; exits 10 when it did something.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="$root/.cache/npm"
mods="$cache/node_modules"
did=0

npm_packages=(@fontsource/cinzel@5.3.1 @fontsource/inter@5.3.1 @iconify-json/game-icons@1.2.4)
need_npm=0
for spec in "${npm_packages[@]}"; do
  name="${spec%@*}"; version="${spec##*@}"
  pkg="$mods/$name/package.json"
  if [ ! -f "$pkg" ] || ! grep -q "\"version\": \"$version\"" "$pkg"; then need_npm=1; fi
done
if [ "$need_npm" -eq 1 ]; then
  echo "assets: fetching ${npm_packages[*]}"
  mkdir -p "$cache"
  npm install --prefix "$cache" --no-save --no-audit --no-fund --loglevel=error "${npm_packages[@]}" >/dev/null
  did=1
fi

fonts="$root/assets/fonts"
mkdir -p "$fonts"
convert_font() { # package weight target
  local src="$mods/@fontsource/$1/files/$1-latin-$2-normal.woff2"
  local out="$fonts/$3.ttf"
  [ -s "$out" ] && return 0
  local tmp; tmp="$(mktemp -d)"
  cp "$src" "$tmp/font.woff2"
  woff2_decompress "$tmp/font.woff2" >/dev/null
  mv "$tmp/font.ttf" "$out"
  rm -rf "$tmp"
  echo "assets: font $3.ttf"
  did=1
}
convert_font cinzel 700 Cinzel-Bold
convert_font cinzel 900 Cinzel-Black
convert_font inter 500 Inter-Medium
convert_font inter 700 Inter-Bold
for family in cinzel inter; do
  lic="$fonts/LICENSE-${family^}.txt"
  if [ ! -s "$lic" ]; then cp "$mods/@fontsource/$family/LICENSE" "$lic"; did=1; fi
done

icons="$root/assets/icons"
manifest="$root/tools/icons/manifest.json"
stamp="$root/.cache/icons-manifest.json"
if [ -f "$stamp" ] && ! cmp -s "$manifest" "$stamp"; then
  rm -rf "$icons"   # a mapping changed: draw every icon anew
fi
mkdir -p "$icons"
before=$(find "$icons" -name '*.png' | wc -l)
node "$root/tools/icons/build_icons.mjs" "$mods/@iconify-json/game-icons/icons.json" "$manifest" "$icons"
cp "$manifest" "$stamp"
after=$(find "$icons" -name '*.png' | wc -l)
[ "$after" -ne "$before" ] && did=1
lic="$icons/CREDITS.txt"
if [ ! -s "$lic" ]; then
  cat > "$lic" <<'TXT'
Icons from the Game Icons set (game-icons.net) by Lorc, Delapouite and contributors,
licensed under CC BY 3.0 (https://creativecommons.org/licenses/by/3.0/).
Rasterised to white-on-transparent PNG; see tools/icons/manifest.json for the icons used.
TXT
  did=1
fi

[ "$did" -eq 1 ] && exit 10
exit 0
