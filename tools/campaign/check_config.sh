#!/usr/bin/env bash
# Fails when config.json differs from what tools/campaign/make_config.mjs writes.
set -u
node="$1"
root="$2"
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
"$node" "$root/tools/campaign/make_config.mjs" "$tmp" || exit 1
if ! cmp -s "$tmp" "$root/config.json"; then
  echo "config.json differs from the tables in tools/campaign: edit the tables and run"
  echo "  node tools/campaign/make_config.mjs"
  diff "$root/config.json" "$tmp" | head -20
  exit 1
fi
echo "config.json matches tools/campaign"
