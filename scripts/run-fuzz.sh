#!/usr/bin/env bash
# Builds the fuzz targets with clang under the sanitizers (build-fuzz) and runs
# the deck fuzzer for about a minute on a corpus seeded from examples/*.dat.
# Exits non-zero when the fuzzer finds a crash, a hang or a sanitizer report.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-fuzz"
seconds="${KAVRO_FUZZ_SECONDS:-60}"
jobs="$(nproc 2>/dev/null || echo 2)"

# -O1 with line tables: builds faster than the default build type and still
# gives source lines in the sanitizer reports.
flags="-O1 -gline-tables-only"
CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
  -DKAVRO_FUZZ=ON -DKAVRO_SANITIZE=ON -DKAVRO_TESTS=OFF >/dev/null
cmake --build "$dir" --target fuzz_deck -j "$jobs"

corpus="$dir/corpus/deck"
artifacts="$dir/artifacts/"
mkdir -p "$corpus" "$artifacts"
cp "$here"/examples/*.dat "$corpus/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$dir/fuzz/fuzz_deck" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus"
