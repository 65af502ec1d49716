#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, e2e and window tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
# Window tests need a display: use the one we have, or a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset dev "$@"
fi
exec ctest --preset dev "$@"
