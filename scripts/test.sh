#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# The web engine will not start inside its sandbox as root (containers, CI).
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300
