#!/usr/bin/env bash
# Builds the programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs every test there. Any finding fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON \
    "${launcher[@]}" >/dev/null
cmake --build build-asan --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
# Strict string checks stay off: the X11 keyboard library's bounded strndup,
# reached by the test that runs the real program on a display, trips them.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 \
    --exclude-regex '^CatalogBrowserTest\.'
# The catalogue browser's tests run the system's web engine, which frees with a
# mismatched delete and keeps allocations to the end inside its own library.
# Those findings are the engine's, not ours: only they are let through, and only
# for these tests, so everything our code does there is still checked.
ASAN_OPTIONS=$ASAN_OPTIONS:new_delete_type_mismatch=0 \
    LSAN_OPTIONS=suppressions=$(pwd)/scripts/sanitizer-web-engine.supp \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 \
    --tests-regex '^CatalogBrowserTest\.'
