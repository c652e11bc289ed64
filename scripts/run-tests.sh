#!/usr/bin/env bash
# Installs what is missing, builds and runs all tests. With --sanitize the
# build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/sanitize-args.sh"
bash "$here/scripts/install-deps.sh" --tests
dir="$here/build"
# -O1 without debug information: the test build compiles in about half the
# time of an optimised build with debug information, and runs the tests as fast.
args=(-DKAVRO_TESTS=ON -DKAVRO_SANITIZE=OFF -DKAVRO_FUZZ=OFF -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1")
if [ "${1:-}" = "--sanitize" ]; then
  # The sanitizer build is also the fuzz build (scripts/run-fuzz.sh reuses it).
  dir="$here/build-sanitize"
  export CC=clang CXX=clang++
  # Each test program runs as eight shards rather than one process per test.
  args=("${KAVRO_SANITIZE_ARGS[@]}" -DKAVRO_TEST_SHARDS=8)
fi
bash "$here/scripts/build.sh" "$dir" "${args[@]}"
cd "$dir"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
