#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each on its seed
# corpus for a bounded time (FUZZ_SECONDS, 30 by default). A target that finds
# a crash, a leak, undefined behaviour, a broken invariant, a hang or an
# oversized allocation fails the run; its input is kept in build-fuzz/findings/.
# Inputs that only add coverage go to a scratch folder: the corpus in the
# repository changes only by hand, with the fix a finding leads to.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/jobs.sh
root=$(pwd)
seconds=${FUZZ_SECONDS:-30}
scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF \
    "${launcher[@]}" >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target fuzz_targets

findings="$root/build-fuzz/findings"
rm -rf "$findings"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen KORVEL_SOURCE_DIR="$root"
failed=()
for corpus in "$root"/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    mkdir -p "$scratch/$target/new" "$scratch/$target/run"
    echo "== ${target}_fuzz for ${seconds} s"
    # Run from a scratch folder, so an input that escapes its folder lands there.
    if ! (cd "$scratch/$target/run" &&
        "$root/build-fuzz/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len=32768 -print_final_stats=1 \
            -artifact_prefix="$findings/${target}-" "$scratch/$target/new" "$corpus" \
            >"$findings/${target}.log" 2>&1); then
        failed+=("$target")
        echo "   FAILED; input and log in $findings:"
        grep -E 'FINDING|ERROR|SUMMARY|Test unit written' "$findings/${target}.log" | head -5 | sed 's/^/   /'
    else
        grep -E '^stat::number_of_executed_units' "$findings/${target}.log" | sed 's/^/   /'
    fi
done
if ((${#failed[@]})); then
    echo "Fuzz findings in: ${failed[*]}"
    exit 1
fi
