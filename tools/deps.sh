#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing vemra needs (root or sudo).
set -euo pipefail
pkgs=(build-essential cmake ninja-build bison libgmp-dev libgtest-dev libgmock-dev
      libbenchmark-dev qt6-base-dev libgl-dev xvfb xauth python3
      poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
