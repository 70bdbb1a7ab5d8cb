#!/usr/bin/env bash
# Builds Varnik with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. Installs what it needs first; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${VARNIK_TEST_BUILD:-build-asan}
# Line tables only (-g1) and shared project libraries: the sanitizers' stack traces
# keep file and line, and the build tree stays a fifth of a full debug build's size.
# The libraries are compiled in batches of units (VARNIK_UNITY), which takes two
# fifths off their compile time.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVARNIK_SHARED_LIBS=ON -DVARNIK_SANITIZE=ON -DVARNIK_WERROR=ON -DVARNIK_UNITY=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# Most test programs spend their time waiting on the simulated line and its timers, not on a core (all of
# them together used a core a fifth of their time): three programs a core keep the cores busy
# (VARNIK_TEST_JOBS overrides).
ctest --test-dir "$build" --output-on-failure --parallel "${VARNIK_TEST_JOBS:-$(( $(nproc) * 3 ))}" "$@"
