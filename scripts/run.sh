#!/usr/bin/env bash
# Installs what is missing, builds, and starts KorvelV3 on the sample program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/KorvelV3 "$@"
