#!/usr/bin/env bash
# Kill -9 in the middle of saving: 20 runs change money, settings and items every few frames and are each
# killed at a seeded moment, then restarted on the same saves. Every value file must read as a whole old or
# new value, no save may be found damaged, the restart must be clean and leave no temporary files behind.
# Usage: crash_saves.sh BIN WORK_DIR [SEED]
set -uo pipefail
bin="$1"
work="$2"
RANDOM="${3:-37}"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
data="$work/data"
script="$work/changes.txt"
{
  echo "# money, a setting and an item every few frames"
  for ((k = 1; k <= 900; k += 3)); do
    echo "after MenuSceneLoaded +$k currency.add Money 1"
    echo "after MenuSceneLoaded +$((k + 1)) config.set SoundManager.SfxVolume 0.$((k % 10))"
    echo "after MenuSceneLoaded +$((k + 1)) config.save"
    echo "after MenuSceneLoaded +$((k + 2)) items.medkit 1"
  done
} >"$script"

fail() { echo "FAIL: $*"; exit 1; }

check_files() {  # every value file whole
  local money="$data/KeltraFiles/Currencies/Money" list="$data/KeltraFiles/Currencies/savedCurrencies.txt"
  local config="$data/KeltraFiles/GlobalConfig/savedGlobalConfigs.txt"
  if [ -e "$money" ]; then
    [ "$(stat -c %s "$money")" -eq 4 ] || fail "run $1: Money holds $(stat -c %s "$money") bytes"
    local value
    value=$(od -An -t d4 "$money" | tr -d ' ')
    [ "$value" -ge 3000 ] || fail "run $1: Money reads $value"
  fi
  if [ -e "$list" ]; then
    [ "$(tail -c 1 "$list" | od -An -c | tr -d ' ')" = '\n' ] || fail "run $1: the currency list is torn"
    grep -qx Money "$list" || fail "run $1: the currency list lost Money"
  fi
  if [ -s "$config" ]; then
    [ "$(tail -c 1 "$config" | od -An -t x1 | tr -d ' ')" = 1e ] || fail "run $1: the settings file is torn"
  fi
  local damaged
  damaged=$(find "$data" -name '*.damaged-*' | head -1)
  [ -z "$damaged" ] || fail "run $1: a save was found damaged: $damaged"
}

for ((run = 1; run <= 20; run++)); do
  delay_ms=$((300 + RANDOM % 2200))
  "$bin" --headless --data-dir "$data" --script "$script" >"$work/run-$run.log" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if grep -q -e "damaged file" -e "uncaught" "$work/run-$run.log"; then
    grep -e "damaged file" -e "uncaught" "$work/run-$run.log"
    fail "run $run did not start clean"
  fi
  check_files "$run"
done

# The restart after the last kill plays on, sees whole saves and clears what the kills left.
if ! "$bin" --headless --frames 600 --data-dir "$data" --script "$here/damaged_saves_check.txt" >"$work/last.log" 2>&1; then
  cat "$work/last.log"; fail "the restart failed"
fi
grep -q -e "damaged file" -e "uncaught" "$work/last.log" && fail "the restart found damage: $(grep 'damaged file' "$work/last.log")"
check_files last
left=$(find "$data" -name '.*.tmp-*' | head -1)
[ -z "$left" ] || fail "the restart left $left"
echo "20 kills, saves whole: money $(od -An -t d4 "$data/KeltraFiles/Currencies/Money" | tr -d ' ')"
rm -rf "$work"
