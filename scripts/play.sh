#!/usr/bin/env bash
# Installs what is missing, builds and starts the game: windowed when there is a display, headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target tolvaran
exec ./build/dev/app/tolvaran "$@"
