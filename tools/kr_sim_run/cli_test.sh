#!/usr/bin/env bash
# Checks kr_sim_run's contract: exit codes, error lines, event and result lines, the summary.
set -u
tool="$1"
data="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
passes=0
check() {  # check NAME CONDITION...
  local name="$1"
  shift
  if "$@"; then echo "ok: $name"; passes=$((passes + 1)); else echo "FAILED: $name"; failures=$((failures + 1)); fi
}

"$tool" --config "$data/bad.json" >"$tmp/out" 2>"$tmp/err"
check "bad config exits 2" test $? -eq 2
check "bad config prints one line" test "$(wc -l <"$tmp/err")" -eq 1
check "bad config prints the loader's message" grep -q 'expected f32 at line 1 column 39' "$tmp/err"

"$tool" --config "$data/config.json" --script "$data/script.txt" --events --max-ticks 260 >"$tmp/run1" 2>"$tmp/err"
check "script run exits 0" test $? -eq 0
check "placement result carries the id" grep -qx '0 result ok id=1' "$tmp/run1"
check "wave call result and event" grep -qx '0 WaveStarted wave=0' "$tmp/run1"
check "refusals name their error" grep -qx '40 result error=NotEnoughGold' "$tmp/run1"
check "cooldown refusal" grep -qx '121 result error=OnCooldown' "$tmp/run1"
check "event fields in snake_case" grep -q '^[0-9]* ProjectileHit projectile=[0-9]* splash=0 position=[-0-9.e]*,[-0-9.e]* tower_type=0$' "$tmp/run1"
check "summary line" grep -qE '^state=Running ticks=260 wave=1/2 gold=-?[0-9]+ lives=20/20 score=[0-9]+ kills=[0-9]+ leaks=[0-9]+$' "$tmp/run1"
"$tool" --config "$data/config.json" --script "$data/script.txt" --events --max-ticks 260 >"$tmp/run2"
check "two runs print the same" cmp -s "$tmp/run1" "$tmp/run2"

printf '0 place arrow 3 4\n\n# fine\n5 upgrade one\n' >"$tmp/bad_script"
"$tool" --config "$data/config.json" --script "$tmp/bad_script" >"$tmp/out" 2>"$tmp/err"
check "malformed script exits 2" test $? -eq 2
check "malformed script names the line" grep -q ':4: bad tower id' "$tmp/err"

"$tool" --config "$data/config.json" --level 0 --difficulty easy --strategy greedy >"$tmp/out"
check "greedy wins the first level" grep -q '^state=Won ' "$tmp/out"

"$tool" --config "$data/config.json" --difficulty brutal >"$tmp/out" 2>"$tmp/err"
check "bad difficulty exits 2" test $? -eq 2
"$tool" --config "$data/config.json" --strategy lazy >"$tmp/out" 2>"$tmp/err"
check "unknown strategy exits 2" test $? -eq 2

"$tool" --config "$data/config.json" --level 99 >"$tmp/out" 2>"$tmp/err"
check "level past the last exits 2" test $? -eq 2
check "level past the last prints one line" test "$(wc -l <"$tmp/err")" -eq 1
check "level past the last names the levels" grep -q 'level 99 does not exist' "$tmp/err"
check "level past the last plays nothing" test ! -s "$tmp/out"
"$tool" --config "$data/config.json" --script "$tmp" >"$tmp/out" 2>"$tmp/err"
check "script folder exits 2" test $? -eq 2
check "script folder prints one line" test "$(wc -l <"$tmp/err")" -eq 1
check "script folder is named" grep -q 'is a folder, not a script' "$tmp/err"

echo "$passes passed, $failures failed"
test "$failures" -eq 0
