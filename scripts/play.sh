#!/usr/bin/env bash
# Installs what is missing, builds and starts the game: windowed when there is a display, headless otherwise.
# With no arguments it goes from the menu into the city; any arguments are passed to the game instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target tolvaran
if [ $# -eq 0 ]; then
  set -- --script content/scripts/enter-city.txt
fi
exec ./build/dev/app/tolvaran "$@"
