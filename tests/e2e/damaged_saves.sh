#!/usr/bin/env bash
# Each save file x each kind of damage: the game starts, logs one line naming the damaged file, keeps every
# other value, and keeps the damaged file beside the new one as NAME.damaged-1.
# Usage: damaged_saves.sh BIN WORK_DIR
set -uo pipefail
bin="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"
mkdir -p "$work"
golden="$work/golden"
if ! "$bin" --headless --frames 600 --data-dir "$golden" --script "$here/damaged_saves_prepare.txt" \
    >"$work/prepare.log" 2>&1; then
  echo "the preparing run failed:"; cat "$work/prepare.log"; exit 1
fi
files=(KeltraFiles/Currencies/Money KeltraFiles/Currencies/savedCurrencies.txt KeltraFiles/GameManager.FirstLaunch
       KeltraFiles/GlobalConfig/savedGlobalConfigs.txt)
[ -f "$golden/preferences.json" ] && files+=(preferences.json)
[ -f "$golden/KeltraFiles/EquipmentManager.SavedData" ] && files+=(KeltraFiles/EquipmentManager.SavedData)
for f in "${files[@]}"; do
  [ -f "$golden/$f" ] || { echo "the preparing run wrote no $f"; ls -R "$golden"; exit 1; }
done

damage() {  # damage KIND FILE
  local kind="$1" file="$2" size
  size=$(stat -c %s "$file")
  case "$kind" in
    empty) : >"$file" ;;
    truncated) truncate -s $((size / 2)) "$file" ;;
    random) printf '\x8d\xf1\x07\x3e\xa9\x00\x5c' >"$file" ;;
    wrong_size) printf '\x00' >>"$file" ;;
    directory) rm -f "$file" && mkdir -p "$file/inside" ;;
  esac
}

failures=0
for f in "${files[@]}"; do
  for kind in empty truncated random wrong_size directory; do
    # No settings saved is an empty settings file, one the game writes itself: not damage.
    [ "$f" = KeltraFiles/GlobalConfig/savedGlobalConfigs.txt ] && [ $kind = empty ] && continue
    case_dir="$work/$(basename "$f")-$kind"
    cp -a "$golden" "$case_dir"
    damage "$kind" "$case_dir/$f"
    log="$case_dir.log"
    "$bin" --headless --frames 600 --data-dir "$case_dir" --script "$here/damaged_saves_check.txt" >"$log" 2>&1
    code=$?
    problems=()
    [ $code -eq 0 ] || problems+=("exit code $code")
    grep -q "Scene: Menu" "$log" || problems+=("did not reach the menu")
    named=$(grep -c -F "$case_dir/$f'" "$log")
    [ "$named" -eq 1 ] || problems+=("$named log lines name the file, expected 1")
    grep -q "damaged file '$case_dir/$f'" "$log" || problems+=("no damaged-file line")
    [ -e "$case_dir/$f.damaged-1" ] || problems+=("not set aside as $f.damaged-1")
    money=3006
    [ "$f" = KeltraFiles/Currencies/Money ] && money=3000
    grep -q "money = $money\$" "$log" || problems+=("money is not $money")
    if [ "$f" != KeltraFiles/GlobalConfig/savedGlobalConfigs.txt ]; then
      grep -q "SoundManager.SfxVolume = 0.5" "$log" || problems+=("the saved effects volume was lost")
    fi
    if [ ${#problems[@]} -gt 0 ]; then
      failures=$((failures + 1))
      echo "FAIL $f ($kind): ${problems[*]}"
      sed 's/^/    /' "$log" | grep -v "^    raised" | tail -25
    else
      echo "ok   $f ($kind)"
    fi
  done
done
[ $failures -eq 0 ] && rm -rf "$work"
exit $((failures > 0))
