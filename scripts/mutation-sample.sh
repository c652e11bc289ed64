#!/usr/bin/env bash
# A sample of mutants, to see which faults the tests would let through:
#
#   scripts/mutation-sample.sh SEED COUNT FOLDER...
#
# Among the lines of the C++ sources below the folders that hold a
# comparison, an arithmetic or logical operator, a constant or a call whose
# result is used, COUNT lines are chosen in an order fixed by SEED; each gets
# one mutation (scripts/mutation_lines.py lists the kinds; headers are
# sampled as well), is built and judged by the test programs it reaches
# (tests/CMakeLists.txt builds one per source folder: test_plotlib,
# test_viewer2d, ...): first those of its area (for the viewers' shared code
# in viewer_common/ also both viewers' programs), then every other test
# program whose build the mutant changed, in itself or in a program its tests
# run (kavro77, kavrop77, the viewers). Shared code such as platform/ is so
# judged by the tests of every part that links it. One line per mutant:
#   KILLED file:line kind      a test program failed, crashed or timed out
#   SURVIVED file:line kind    they passed
# ("no test program changed" is added when the mutant left every test
# program as it was) and at the end "N killed of M". A mutant that does not
# compile is passed over for the next line. The display tests run when Xvfb
# is installed, each shard on a virtual display of its own that the run
# starts and stops.
#
# Everything happens in build-mutation/: a copy of the checkout (the files git
# tracks and the new ones it does not ignore) with its build in
# build-mutation/build, so the checkout, its build and git status stay as they
# were, also when the run is interrupted. A developer's tool, not part of CI.
#
# Environment: MUTATION_DIR (the copy, default build-mutation; two runs side
# by side need one each), MUTATION_JOBS (compile jobs, default the number of cores),
# MUTATION_SHARDS (test processes run side by side per mutant, default 4),
# MUTATION_TIMEOUT (seconds for one test process; default three times the
# slowest process of the run without mutant, plus a minute).
set -euo pipefail
# No process of the run reads the terminal or the list of mutants (which
# comes on its own descriptor): a test that waits for a line gets none.
exec </dev/null

if [ $# -lt 3 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SEED COUNT FOLDER..." >&2
  exit 2
fi
seed="$1"
count="$2"
shift 2
folders=("$@")

here="$(cd "$(dirname "$0")/.." && pwd)"
work="${MUTATION_DIR:-$here/build-mutation}"
build="$work/build"
logs="$work/logs"
jobs="${MUTATION_JOBS:-$(nproc 2>/dev/null || echo 2)}"
shards="${MUTATION_SHARDS:-4}"
lines_tool="$here/scripts/mutation_lines.py"

for folder in "${folders[@]}"; do
  if [ ! -d "$here/$folder" ]; then
    echo "no folder $folder in $here" >&2
    exit 2
  fi
done

mkdir -p "$work" "$logs"
python3 "$lines_tool" sync "$here" "$work"

# The state of the run, for the trap: the file under mutation and its saved
# original, the test processes running and the virtual displays.
mutated=""
saved="$logs/original"
running=()
displays=()
display_pids=()

restore() {
  if [ -n "$mutated" ]; then
    # A fresh modification time, so the next build compiles the original again.
    cp "$saved" "$work/$mutated"
    touch "$work/$mutated"
    mutated=""
  fi
}

stop_tests() {
  local pid
  for pid in "${running[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${running[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  running=()
}

on_exit() {
  stop_tests
  restore
  local pid
  for pid in "${display_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The test build, with the flags of the normal one so that the compiler cache
# serves the first build.
export CCACHE_BASEDIR="$work"
echo "building the test build in $build ..." >&2
if ! bash "$work/scripts/build.sh" "$build" -DKAVRO_TESTS=ON -DKAVRO_SANITIZE=OFF -DKAVRO_FUZZ=OFF \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1" >"$logs/build.log" 2>&1; then
  echo "the build without mutant fails; see $logs/build.log" >&2
  exit 1
fi

# The test programs that judge a file first: those of its area. The viewers'
# shared code is exercised mostly through whole runs of the viewers, so their
# programs judge it as well.
programs_of() {
  local area="${1%%/*}"
  case "$area" in
    viewer_common) echo "test_viewer_common test_viewer2d test_viewer3d" ;;
    *) echo "test_$area" ;;
  esac
}

# A virtual display for shard $1 of the display tests; its name goes to
# displays[$1]. Status 1 when the server does not come up.
start_display() {
  local file="$logs/display-$1" k
  : >"$file"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  display_pids+=("$!")
  for ((k = 0; k < 100; ++k)); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  [ -s "$file" ] || return 1
  displays[$1]=":$(tr -d '\n' <"$file")"
}

# Every test program; the display tests only where Xvfb can serve them.
all_programs=()
for path in "$build"/tests/test_*; do
  name="${path##*/}"
  if [ ! -f "$path" ] || [ ! -x "$path" ]; then continue; fi
  if [ "$name" = test_window_xvfb ]; then
    command -v Xvfb >/dev/null 2>&1 || continue
    up=1
    for ((i = 0; i < shards; ++i)); do
      start_display "$i" || up=0
    done
    if [ "$up" -eq 0 ]; then
      echo "Xvfb does not start; the display tests are left out" >&2
      continue
    fi
  fi
  all_programs+=("$name")
done

# The sources of a test program: its folder's, for the display tests every
# xvfb/ folder.
sources_of() {
  if [ "$1" = test_window_xvfb ]; then
    find "$here/tests" -type d -name xvfb
  else
    echo "$here/tests/${1#test_}"
  fi
}

# The programs a test program's tests run (tests/CMakeLists.txt hands their
# paths over as NAME_PATH definitions): the names its sources use, resolved
# through the build's definitions.
declare -A tools_of=()
for program in "${all_programs[@]}"; do
  tools=""
  while read -r macro; do
    # -DNAME_PATH=\"/path/to/program\" in the build's compile lines
    tool="$(grep -oE "${macro}=[^ ]+" "$build/build.ninja" | head -n 1 | tr -d '\134' | cut -d'"' -f2)" || true
    [ -n "$tool" ] && [ -f "$tool" ] && tools+=" $tool"
  done < <(sources_of "$program" | xargs grep -rhoE '\b[A-Z][A-Z0-9_]*_PATH\b' 2>/dev/null | sort -u)
  tools_of[$program]="$tools"
done

# What a mutant can change of a test program: the program and the programs
# its tests run.
fingerprint() {
  # shellcheck disable=SC2086 # the tools are a list of paths without blanks
  cat "$build/tests/$1" ${tools_of[$1]} | md5sum | cut -d' ' -f1
}

# Runs a test program in shards side by side; status 0 when every shard
# passes, 1 as soon as one fails, crashes or runs out of time (the other
# shards are stopped then).
run_program() {
  local program="$1" limit="$2" i failed=0
  running=()
  for ((i = 0; i < shards; ++i)); do
    (
      cd "$build/tests"
      export GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" GTEST_FAIL_FAST=1
      [ "$program" = test_window_xvfb ] && export DISPLAY="${displays[$i]}"
      exec timeout -k 10 "$limit" "./$program" --gtest_brief=1
    ) >"$logs/shard-$i.log" 2>&1 3<&- &
    running+=("$!")
  done
  local live=("${running[@]}") finished status
  while [ "${#live[@]}" -gt 0 ]; do
    status=0
    # Quiet: a crash is a verdict here, not news for the terminal.
    wait -n -p finished "${live[@]}" 2>/dev/null || status=$?
    if [ "$status" -ne 0 ]; then
      failed=1
      break
    fi
    for i in "${!live[@]}"; do
      [ "${live[$i]}" = "$finished" ] && unset 'live[i]'
    done
    live=("${live[@]}")
  done
  stop_tests
  return "$failed"
}

# The run without mutant: every program that may judge a mutant must pass,
# and its time sets its limit; the fingerprints of the programs as built.
for folder in "${folders[@]}"; do
  for program in $(programs_of "$folder"); do
    if [ ! -x "$build/tests/$program" ]; then
      echo "no test program $program for $folder" >&2
      exit 1
    fi
  done
done
declare -A limit_of=() seconds_of=() original_of=()
for program in "${all_programs[@]}"; do
  start=$SECONDS
  if ! run_program "$program" 3600; then
    echo "$program fails without a mutant; see $logs/shard-*.log" >&2
    exit 1
  fi
  seconds_of[$program]=$((SECONDS - start))
  limit_of[$program]="${MUTATION_TIMEOUT:-$((3 * (SECONDS - start) + 60))}"
  original_of[$program]="$(fingerprint "$program")"
  echo "$program passes in $((SECONDS - start)) s; limit per mutant ${limit_of[$program]} s" >&2
done
# The quickest first, for the programs judging beyond the area.
mapfile -t by_speed < <(for program in "${all_programs[@]}"; do
  echo "${seconds_of[$program]} $program"
done | sort -n | cut -d' ' -f2)

killed=0
judged=0
while IFS= read -r -u 3 entry; do
  [ "$judged" -ge "$count" ] && break
  # The fields are tab-separated; a tab counts as blank to read, which would
  # run the empty text of a dropped '!' into the next field, so they are
  # split at a separator that is not.
  IFS=$'\x1f' read -r file line column old new kind <<<"${entry//$'\t'/$'\x1f'}"
  read -r -a own <<<"$(programs_of "$file")"
  cp "$work/$file" "$saved"
  mutated="$file"
  python3 "$lines_tool" apply "$work/$file" "$line" "$column" "$old" "$new"
  if ! ninja -C "$build" -j "$jobs" "${all_programs[@]}" >"$logs/mutant-build.log" 2>&1; then
    echo "(does not compile: $file:$line $kind)" >&2
    restore
    continue
  fi
  programs=("${own[@]}")
  changed=0
  for program in "${by_speed[@]}"; do
    [ "$(fingerprint "$program")" = "${original_of[$program]}" ] && continue
    changed=1
    [[ " ${own[*]} " == *" $program "* ]] || programs+=("$program")
  done
  verdict=SURVIVED
  for program in "${programs[@]}"; do
    if ! run_program "$program" "${limit_of[$program]}"; then
      verdict=KILLED
      killed=$((killed + 1))
      break
    fi
  done
  note=""
  [ "$changed" -eq 0 ] && note=" (no test program changed)"
  echo "$verdict $file:$line $kind$note"
  judged=$((judged + 1))
  restore
done 3< <(python3 "$lines_tool" list "$seed" "$here" "${folders[@]}")

echo "$killed killed of $judged"
