#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only when something is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config clang-format
      libbullet-dev libsdl2-dev libepoxy-dev libopenal-dev nlohmann-json3-dev
      libimgui-dev libstb-dev fonts-dejavu-core
      libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
      xvfb xauth libgl1-mesa-dri
      clang libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
