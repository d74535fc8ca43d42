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
# A fresh machine often runs its own updates at first boot: wait for the package
# manager's lock (up to 10 minutes) instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock_wait[@]}" update -qq
$sudo apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
