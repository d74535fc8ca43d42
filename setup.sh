#!/usr/bin/env bash
# Installs what vemra needs, builds it in build/ and starts the terminal program.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMRA_TESTS=OFF
cmake --build build
exec build/vemra "$@"
