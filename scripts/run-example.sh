#!/usr/bin/env bash
# Installs what is missing, builds, and runs the simulator on the example deck
# in a drive C of its own inside the checkout (run/drive-c).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build-release" -DCMAKE_BUILD_TYPE=Release -DKAVRO_TESTS=OFF
drive="$here/run/drive-c"
mkdir -p "$drive/Kavro_win/Kavro_dat" "$drive/Kavro_win/Kavro_plot"
cp "$here/examples/Kavro-input.dat" "$drive/Kavro_win/Kavro-input.dat"
cd "$drive"
status=0
KAVRO_DRIVE_C="$drive" "$here/build-release/simulator/kavro77" || status=$?
echo "kavro77 exit status: $status; protocol: $drive/Kavro_win/Kavro-output.dat"
exit "$status"
