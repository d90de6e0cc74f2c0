#!/usr/bin/env bash
# Rewrites kr_sim/tests/data/campaign_reference_logs.txt from the current simulation and
# config.json: run it when a change is meant to alter campaign battles, and commit the table.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/test"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${OV_JOBS:-6}" --target kr_sim_tests
OV_REWRITE_REFERENCE_LOGS=1 "$build/kr_sim/kr_sim_tests" --gtest_filter='CampaignReferenceLog.*'
git -C "$root" diff --stat -- kr_sim/tests/data/campaign_reference_logs.txt
