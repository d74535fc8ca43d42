#!/usr/bin/env bash
# Installs what vemra needs, builds it with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-test/ and runs every test: units, transcripts, the widget and xvemra tests.  The
# benchmarks are compiled too (not run), so that they keep building.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMRA_SANITIZE=ON -DVEMRA_BENCH=ON
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
ctest --test-dir build-test --output-on-failure -j "$(nproc)"
