#!/usr/bin/env bash
# Builds the fuzz targets with clang under the sanitizers (build-sanitize) and runs
# the deck fuzzer for about a minute on a corpus seeded from examples/*.dat,
# then the result-file fuzzer of the post-processor for 30 s on a corpus seeded
# from the result files of a simulator run on the example deck.
# Exits non-zero when a fuzzer finds a crash, a hang or a sanitizer report.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-sanitize"
seconds="${KAVRO_FUZZ_SECONDS:-60}"
result_seconds="${KAVRO_FUZZ_RESULT_SECONDS:-30}"
jobs="$(nproc 2>/dev/null || echo 2)"

# The sanitizer build of the tests is the fuzz build: configured the same way,
# the targets it has built already are not built again.
source "$here/scripts/sanitize-args.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja "${KAVRO_SANITIZE_ARGS[@]}" >/dev/null
cmake --build "$dir" --target fuzz_deck fuzz_result_files kavro77 -j "$jobs"

corpus="$dir/corpus/deck"
artifacts="$dir/artifacts/"
mkdir -p "$corpus" "$artifacts"
cp "$here"/examples/*.dat "$corpus/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$dir/fuzz/fuzz_deck" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus"

# Seeds of the result-file fuzzer: the simulator's files of the example deck,
# packed as the target takes them (flags, mesh step, picture step, the length
# of the time-series file in 4 bytes little-endian, then both files), once in
# the plain layout with the default steps and once in the comma layout with
# every 3rd position and every 2nd picture.
corpus="$dir/corpus/results"
drive="$dir/seed-drive"
rm -rf "$drive"
mkdir -p "$corpus" "$drive/Kavro_win/Kavro_dat" "$drive/Kavro_win/Kavro_plot"
cp "$here/examples/Kavro-input.dat" "$drive/Kavro_win/Kavro-input.dat"
(cd "$drive" && KAVRO_DRIVE_C="$drive" "$dir/simulator/kavro77" </dev/null >/dev/null)
series="$drive/Kavro_win/Kavro_dat/Datpt.dat"
profiles="$drive/Kavro_win/Kavro_dat/Datpx.dat"
n="$(stat -c %s "$series")"
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
{ printf '\x00\x00\x00'; printf "$(le32 "$n")"; cat "$series" "$profiles"; } >"$corpus/example-plain"
{ printf '\x03\x03\x02'; printf "$(le32 "$n")"; cat "$series" "$profiles"; } >"$corpus/example-comma"
rm -rf "$drive"

"$dir/fuzz/fuzz_result_files" -max_total_time="$result_seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus"
