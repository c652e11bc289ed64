#!/usr/bin/env bash
# Installs what is missing, builds and runs all tests. With --sanitize the
# build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
dir="$here/build"
args=(-DKAVRO_TESTS=ON -DKAVRO_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-sanitize"
  args=(-DKAVRO_TESTS=ON -DKAVRO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
bash "$here/scripts/build.sh" "$dir" "${args[@]}"
cd "$dir"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
