#!/usr/bin/env bash
# A headless run with a Money file of 3 random bytes logs it, plays on with 3000 and keeps the damaged file.
set -uo pipefail
bin="$1"
data="$2"
rm -rf "$data"
mkdir -p "$data/KeltraFiles/Currencies"
printf '\x3f\xa1\x5e' >"$data/KeltraFiles/Currencies/Money"
here="$(cd "$(dirname "$0")" && pwd)"
out=$("$bin" --headless --frames 600 --data-dir "$data" --script "$here/damaged_saves_check.txt" 2>&1) || { echo "$out"; exit 1; }
echo "$out" | grep -q "damaged file '$data/KeltraFiles/Currencies/Money' (3 bytes, expected 4)" || { echo "$out"; exit 1; }
echo "$out" | grep -q "money = 3000" || { echo "$out"; exit 1; }
[ "$(od -An -t x1 "$data/KeltraFiles/Currencies/Money.damaged-1" | tr -d ' ')" = 3fa15e ] || exit 1
rm -rf "$data"
