#!/usr/bin/env bash
# Builds the fuzz targets with clang under the sanitizers (build-sanitize) and
# runs each of them for a short while, as many at once as there are cores:
# about five minutes of fuzzing in all, two and a half on two cores.
#
#   bash scripts/run-fuzz.sh            the short CI durations below
#   bash scripts/run-fuzz.sh SECONDS    every target for SECONDS (longer runs)
#   bash scripts/run-fuzz.sh SECONDS fuzz_raster ...   only the named targets
#
# Exits non-zero, after every target has run, when a fuzzer finds a crash, a
# hang or a sanitizer report; what it found is kept in build-sanitize/artifacts/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-sanitize"
override="${1:-}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"

# Seconds of each target in CI: the readers of outside files get the most;
# all together about five minutes.
declare -A budget=(
  [fuzz_deck]=12 [fuzz_result_files]=12 [fuzz_restart_image]=12 [fuzz_core_text]=6
  [fuzz_library_calls]=10 [fuzz_bitmapfile]=8 [fuzz_raster]=8 [fuzz_window_bitmap]=8
  [fuzz_window_messages]=8 [fuzz_draw]=10 [fuzz_bdf]=8 [fuzz_vector_writers]=10 [fuzz_pdf_writer]=6
  [fuzz_ttf]=10 [fuzz_formula]=8 [fuzz_shields]=8 [fuzz_live_plot]=8 [fuzz_png_reader]=10
  [fuzz_gif_reader]=8 [fuzz_bmp_reader]=8 [fuzz_tiff_reader]=10 [fuzz_metafile]=8 [fuzz_fits]=8
  [fuzz_axes]=8 [fuzz_maps]=8 [fuzz_labtxt]=6 [fuzz_clip3d]=6 [fuzz_triang]=8 [fuzz_ply]=6
  [fuzz_curvix_files]=10 [fuzz_curvix_dialogue]=8 [fuzz_survix_files]=10 [fuzz_survix_dialogue]=8
  [fuzz_hidlin]=6 [fuzz_datpt_tools]=8 [fuzz_direct_units]=5
)
order=(fuzz_deck fuzz_result_files fuzz_restart_image fuzz_core_text fuzz_library_calls fuzz_bitmapfile
  fuzz_raster fuzz_window_bitmap fuzz_window_messages fuzz_draw fuzz_bdf fuzz_vector_writers fuzz_pdf_writer
  fuzz_ttf fuzz_formula fuzz_shields fuzz_live_plot fuzz_png_reader fuzz_gif_reader fuzz_bmp_reader
  fuzz_tiff_reader fuzz_metafile fuzz_fits fuzz_axes fuzz_maps fuzz_labtxt fuzz_clip3d fuzz_triang fuzz_ply
  fuzz_curvix_files fuzz_curvix_dialogue fuzz_survix_files fuzz_survix_dialogue fuzz_hidlin fuzz_datpt_tools
  fuzz_direct_units)
if (($#)); then order=("$@"); fi

# The sanitizer build of the tests is the fuzz build: configured the same way,
# the targets it has built already are not built again.
source "$here/scripts/sanitize-args.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja "${KAVRO_SANITIZE_ARGS[@]}" >/dev/null
cmake --build "$dir" --target "${order[@]}" kavro77 -j "$jobs"

artifacts="$dir/artifacts/"
mkdir -p "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# A simulator run on the example deck in a drive of its own; prints the drive.
# The run is made once (it is the slowest part of seeding under the
# sanitizers) and its files seed every target that takes them.
seed_drive="$dir/seed-drive"
rm -rf "$seed_drive"
trap 'rm -rf "$seed_drive"' EXIT
example_run() {
  local drive="$seed_drive"
  if [ ! -f "$drive/run-complete" ]; then
    rm -rf "$drive"
    mkdir -p "$drive/Kavro_win/Kavro_dat" "$drive/Kavro_win/Kavro_plot"
    # The run ends at 2 us, before the turn-off: its time series stays short,
    # small enough for the fuzzers to change quickly.
    { cat "$here/examples/Kavro-input.dat"; echo "TI=0.0,2.0E-6,10"; } >"$drive/Kavro_win/Kavro-input.dat"
    (cd "$drive" && KAVRO_DRIVE_C="$drive" "$dir/simulator/kavro77" </dev/null >/dev/null)
    touch "$drive/run-complete"
  fi
  echo "$drive"
}

le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# Fills the corpus directory of a target with its seeds.
seed() {
  local target="$1" corpus="$2" drive
  case "$target" in
    fuzz_deck) cp "$here"/examples/*.dat "$corpus/" ;;
    fuzz_result_files)
      # The simulator's files of the example deck, packed as the target takes
      # them (flags, mesh step, picture step, the length of the time-series
      # file in 4 bytes little-endian, then both files), once in the plain
      # layout with the default steps and once in the comma layout with every
      # 3rd position and every 2nd picture.
      drive="$(example_run)"
      local series="$drive/Kavro_win/Kavro_dat/Datpt.dat" profiles="$drive/Kavro_win/Kavro_dat/Datpx.dat"
      local n
      n="$(stat -c %s "$series")"
      { printf '\x00\x00\x00'; printf "$(le32 "$n")"; cat "$series" "$profiles"; } >"$corpus/example-plain"
      { printf '\x03\x03\x02'; printf "$(le32 "$n")"; cat "$series" "$profiles"; } >"$corpus/example-comma" ;;
    fuzz_datpt_tools)
      # The time-series file of the example deck, whole and cut short.
      drive="$(example_run)"
      cp "$drive/Kavro_win/Kavro_dat/Datpt.dat" "$corpus/example-series"
      head -c 400 "$drive/Kavro_win/Kavro_dat/Datpt.dat" >"$corpus/example-series-cut" ;;
    fuzz_restart_image)
      # The example's image behind the target's header (seal treatment, splash
      # seed, splash length): untouched, and with 64 kB of random bytes in the
      # arrays kept under its checksum, sealed anew and without a seal.
      drive="$(example_run)"
      local image="$drive/Kavro_win/Kavro_dat/Datrst.dat"
      { printf '\x00\x00\x00\x00\x00\x00\x00'; cat "$image"; } >"$corpus/example-image"
      { printf '\x00\x01\x00\x00\x00\xff\xff'; cat "$image"; } >"$corpus/example-splash-kept"
      { printf '\x01\x02\x00\x00\x00\xff\xff'; cat "$image"; } >"$corpus/example-splash-sealed"
      { printf '\x02\x03\x00\x00\x00\xff\xff'; cat "$image"; } >"$corpus/example-splash-unsealed"
      { printf '\x02\x00\x00\x00\x00\x00\x00'; cat "$image"; } >"$corpus/example-unsealed" ;;
    fuzz_bitmapfile) cp "$here"/fuzz/seeds/bitmapfile/* "$corpus/" ;;
    fuzz_png_reader)
      # Small pictures of every PNG kind, written by netpbm when it is there.
      if command -v pnmtopng >/dev/null; then
        local ppm="$corpus/ramp.ppm" pgm="$corpus/ramp.pgm"
        pgmramp -diagonal 13 7 >"$pgm" && pgmtoppm blue-yellow "$pgm" >"$ppm"
        pnmtopng "$ppm" >"$corpus/palette.png" 2>/dev/null || true
        pnmtopng -force "$ppm" >"$corpus/rgb.png" 2>/dev/null || true
        pnmtopng -interlace "$ppm" >"$corpus/interlaced.png" 2>/dev/null || true
        pnmtopng -force -alpha="$pgm" "$ppm" >"$corpus/alpha.png" 2>/dev/null || true
        pnmdepth 65535 "$ppm" | pnmtopng >"$corpus/deep.png" 2>/dev/null || true
        pgmtopbm "$pgm" | pnmtopng >"$corpus/bits.png" 2>/dev/null || true
        rm -f "$pgm"
        rm -f "$ppm"
      fi ;;
    fuzz_tiff_reader)
      # Small TIFF files of every kind the netpbm and libtiff writers make.
      if command -v pnmtotiff >/dev/null; then
        local pgm="$corpus/ramp.pgm" ppm="$corpus/ramp.ppm"
        pgmramp -diagonal 13 7 >"$pgm" && pgmtoppm blue-yellow "$pgm" >"$ppm"
        pnmtotiff "$ppm" >"$corpus/plain.tif" 2>/dev/null || true
        pnmtotiff -lzw -predictor 2 "$ppm" >"$corpus/lzw.tif" 2>/dev/null || true
        pnmtotiff -packbits -rowsperstrip 4 "$ppm" >"$corpus/packbits.tif" 2>/dev/null || true
        pnmtotiff "$pgm" >"$corpus/grey.tif" 2>/dev/null || true
        pgmtopbm "$pgm" | pnmtotiff >"$corpus/bits.tif" 2>/dev/null || true
        pnmdepth 65535 "$ppm" | pnmtotiff >"$corpus/deep.tif" 2>/dev/null || true
        if command -v tiffcp >/dev/null; then
          tiffcp -t -w 16 -l 16 -c lzw -B "$corpus/plain.tif" "$corpus/tiles.tif" 2>/dev/null || true
        fi
        rm -f "$pgm" "$ppm"
      fi ;;
    fuzz_ttf)
      # A real font, copied at fuzz time from fonts-liberation2.
      local font=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
      if [ -f "$font" ]; then cp "$font" "$corpus/"; fi ;;
    fuzz_metafile | fuzz_formula | fuzz_gif_reader | fuzz_bmp_reader | fuzz_fits | fuzz_axes | \
      fuzz_curvix_files | fuzz_curvix_dialogue | fuzz_survix_files | fuzz_survix_dialogue)
      cp "$here"/fuzz/seeds/"${target#fuzz_}"/* "$corpus/" ;;
    fuzz_window_bitmap) cp "$here"/fuzz/seeds/window_bitmap/* "$corpus/" ;;
    fuzz_bdf)
      # A small hand-made font, and a real one converted from the X11 fonts
      # when pcf2bdf and xfonts-75dpi are installed.
      cp "$here"/fuzz/seeds/bdf/* "$corpus/"
      if bash "$here/scripts/make-bdf-fonts.sh" "$dir/seed-fonts" >/dev/null 2>&1; then
        cp "$dir/seed-fonts/complx12.bdf" "$corpus/"
      fi ;;
    *) ;;  # these targets build their inputs from nothing
  esac
}

# Extra options of a target: the restart image (with the target's header of
# 7 bytes) is larger than libFuzzer's default input limit, and every other
# input is small.
options() {
  case "$1" in
    fuzz_restart_image) echo "-max_len=1760007 -timeout=30" ;;
    fuzz_deck | fuzz_result_files) echo "-timeout=10" ;;
    fuzz_datpt_tools) echo "-max_len=20000 -timeout=10" ;;
    fuzz_direct_units) echo "-max_len=600 -timeout=10" ;;
    fuzz_raster | fuzz_bitmapfile | fuzz_window_bitmap) echo "-max_len=4096 -timeout=10" ;;
    fuzz_bdf) echo "-max_len=8192 -timeout=10" ;;
    fuzz_png_reader | fuzz_gif_reader | fuzz_bmp_reader | fuzz_tiff_reader | fuzz_metafile)
      echo "-max_len=16384 -timeout=10" ;;
    # The larger FITS seed has seven blocks of 2880 bytes; the TrueType seed is
    # a whole font.
    fuzz_fits) echo "-max_len=24000 -timeout=10" ;;
    fuzz_ttf) echo "-max_len=450000 -timeout=10" ;;
    # Axis systems with every tick drawn on a whole page take more memory.
    fuzz_axes | fuzz_maps) echo "-max_len=1024 -timeout=10 -rss_limit_mb=4096" ;;
    # Whole viewer runs on plot files of up to a few hundred values.
    fuzz_curvix_files | fuzz_survix_files) echo "-max_len=16384 -timeout=10 -rss_limit_mb=4096" ;;
    fuzz_curvix_dialogue | fuzz_survix_dialogue) echo "-max_len=2048 -timeout=10 -rss_limit_mb=4096" ;;
    # The drawing scripts reach their text and fill calls only when inputs may
    # grow at once.
    fuzz_draw) echo "-len_control=0 -max_len=2048 -timeout=10" ;;
    *) echo "-max_len=1024 -timeout=10" ;;
  esac
}

# The targets run side by side, one per core, each for its own seconds; a
# target's output is shown when it ends and kept in build-sanitize/fuzz-logs/.
# Each runs in a working directory of its own, so that files a target writes
# there cannot meet those of another.
logs="$dir/fuzz-logs"
rm -rf "$logs" "$dir/fuzz-work"
mkdir -p "$logs"
declare -A running=()
failed=()
# Waits for one running target to end, shows its output and notes a failure.
reap() {
  local pid="" status=0
  wait -n -p pid "${!running[@]}" || status=$?
  local target="${running[$pid]}"
  unset "running[$pid]"
  cat "$logs/$target.log"
  if ((status != 0)); then failed+=("$target"); fi
}
for target in "${order[@]}"; do
  seconds="${override:-${budget[$target]:-30}}"
  corpus="$dir/corpus/${target#fuzz_}"
  work="$dir/fuzz-work/${target#fuzz_}"
  mkdir -p "$corpus" "$work"
  seed "$target" "$corpus"
  # shellcheck disable=SC2046
  (cd "$work" && echo "== $target for $seconds s" &&
    exec "$dir/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 $(options "$target") \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus") >"$logs/$target.log" 2>&1 &
  running[$!]="$target"
  while ((${#running[@]} >= jobs)); do reap; done
done
while ((${#running[@]})); do reap; done
if ((${#failed[@]})); then
  echo "run-fuzz: findings of ${failed[*]} are in $artifacts" >&2
  exit 1
fi
