#!/usr/bin/env bash
# Configures and builds into build/ (the executables and the program folder land in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"
