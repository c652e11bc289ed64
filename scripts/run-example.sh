#!/usr/bin/env bash
# Installs what is missing, builds, runs the simulator on the example deck in a
# drive C of its own inside the checkout (run/drive-c), and then the
# post-processor on its results with a fixed set of answers: plain layout,
# the whole time window, every time-series quantity, the first-look set of
# profile quantities (88), every point, position and picture; then the 2-D
# viewer on its plot files without a screen window: curves over time, data
# ranges kept, PNG picture and data file; then the 3-D viewer, also without
# a window: the electron density over x at every picture time, on a
# logarithmic scale.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh" --example
bash "$here/scripts/build.sh" "$here/build-release" -DCMAKE_BUILD_TYPE=Release -DKAVRO_TESTS=OFF
drive="$here/run/drive-c"
win="$drive/Kavro_win"
mkdir -p "$win/Kavro_dat" "$win/Kavro_plot"
cp "$here/examples/Kavro-input.dat" "$win/Kavro-input.dat"
# Result files of an earlier example run go: if this run fails before it
# writes its own, the post-processor must not take the old ones for them.
rm -f "$win/Kavro_dat/Datpt.dat" "$win/Kavro_dat/Datpx.dat"
# So are the viewers' pictures and data files of earlier example runs, which
# are named after the date of their run: the names at the end are this run's.
rm -f "$win/Kavro_plot/"CURVIX-*.PNG "$win/Kavro_plot/"DATA2D-*.DAT "$win/Kavro_plot/"Survix-*.PNG \
  "$win/Kavro_plot/"DATA3D-*.DAT
cd "$drive"
export KAVRO_DRIVE_C="$drive"

status=0
# ENTER for the simulator's closing prompt.
printf '\n' | "$here/build-release/simulator/kavro77" || status=$?
echo
echo "kavro77 exit status: $status"
echo "  protocol:     $win/Kavro-output.dat"
echo "  result files: $win/Kavro_dat/ (Datpt.dat time series, Datpx.dat space profiles, Datrst.dat restart image)"

if [ ! -f "$win/Kavro_dat/Datpt.dat" ] && [ ! -f "$win/Kavro_dat/Datpx.dat" ]; then
  echo "No result files: the post-processor is not run."
  exit "$((status != 0 ? status : 1))"
fi

# Delimiter (ENTER: plain), T-ANF and T-END (ENTER: defaults), time-series
# quantities (77: all), thinning (ENTER), profile quantities (88), steps in
# X and in time (ENTER), ENTER at the end.
post_status=0
printf '\n\n\n77\n\n88\n\n\n\n' | "$here/build-release/postproc/kavrop77" || post_status=$?
echo
echo "kavrop77 exit status: $post_status"
echo "  plot files:   $win/Kavro_plot/"
(cd "$win/Kavro_plot" && ls -1 -- *.PLT 2>/dev/null | sed 's/^/    /') || true
if ((status != 0)); then exit "$status"; fi
if ((post_status != 0)); then exit "$post_status"; fi

# Mode n (curves over time), keep the data ranges, ENTER at the end.
view_status=0
printf '\n\n\n' | KAVRO_HEADLESS=1 "$here/build-release/viewer2d/curvix" || view_status=$?
echo
echo "curvix exit status: $view_status"
echo "  picture and data file:"
(cd "$win/Kavro_plot" && ls -1 -- CURVIX-*.PNG DATA2D-*.DAT 2>/dev/null | sed "s|^|    $win/Kavro_plot/|") || true
if ((view_status != 0)); then exit "$view_status"; fi

# File 09 (electron density), keep the ranges of x and t, no change of the
# z data, keep its range, logarithmic z, no interpolation, intersection
# lines in black parallel to x, all of them (one per picture time), then
# ENTER to the end.
survix_status=0
printf '09\n\n\n\ny\n\n\n\n\na\n' | KAVRO_HEADLESS=1 "$here/build-release/viewer3d/survix" || survix_status=$?
echo
echo "survix exit status: $survix_status"
echo
echo "Pictures of this run:"
(cd "$win/Kavro_plot" && ls -1 -- CURVIX-*-YT.PNG Survix-*-09.PNG 2>/dev/null | sed "s|^|    $win/Kavro_plot/|") || true
exit "$survix_status"
