#!/usr/bin/env bash
# Installs what vemra needs, builds it with AddressSanitizer and UndefinedBehaviorSanitizer
# and the poll sweep's switch in build-test/ and runs every test: units, transcripts, the
# widget and xvemra tests (a stack frame used after its return is reported too).  The
# benchmarks are compiled too (not run), so that they keep building.  The transcripts of
# memory that runs out need a limit on the address space, which the sanitizer's heap
# ignores: a Release build of vemra alone, in build-release/, runs them (ctest -L memory),
# and the tests of the time Ctrl-C takes, whose limit of a second holds there (-L interrupt).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMRA_SANITIZE=ON -DVEMRA_POLL_SWEEP=ON -DVEMRA_BENCH=ON
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
status=0
ctest --test-dir build-test --output-on-failure -j "$(nproc)" || status=$?
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMRA_GUI=OFF
cmake --build build-release --target vemra
ctest --test-dir build-release -L 'memory|interrupt' --output-on-failure -j "$(nproc)" || status=$?
exit "$status"
