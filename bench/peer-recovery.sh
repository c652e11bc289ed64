#!/usr/bin/env bash
# The reverse-recovery case of a p+ n- n+ power diode, kavro77 against a peer
# 1-D device simulator (ngspice's numerical diode) on the same machine in one
# run: 481 and 961 nodes, carrier life times 1 us and 0.2 us. Every run goes
# alone, one after the other. Per case it prints the wall time of each
# program (and its processor time, which shows how much a busy machine
# stretched the wall time), the ratio kavro77/peer, the time steps, the
# Newton passes, the wall time per pass, and Irrm, trr, Qrr and the forward
# voltage of both, measured by the peer's own metric script on both curves.
# Then the per-pass benchmark.
#
# It builds nothing. Build first:
#   scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DKAVRO_BENCH=ON -DKAVRO_TESTS=OFF
#
# Usage: bash bench/peer-recovery.sh [options]
#   --build DIR      build directory (default: build-bench, else build-release);
#                    its bench/recovery/datpt_to_text converts the simulator's curves
#   --kavro77 PATH   the simulator to run (default: DIR/simulator/kavro77),
#                    e.g. an older build to compare with
#   --peer DIR       the peer's netlists and metric script
#                    (default: ../shared/peer beside the checkout)
#   --cases LIST     comma-separated, of 481-t1 481-t02 961-t1 961-t02 example
#                    (default: the four recovery cases; "example" is the
#                    example deck, kavro77 only)
#   --cpu N          pin every run to core N (taskset)
#   --repeat N       run every program N times and take the shortest wall
#                    time (default 1)
#   --no-peer        the kavro77 half only
#   --no-pass-bench  leave out the per-pass benchmark
#   --keep DIR       keep every run's files in DIR/<case>/ (a case's folder
#                    is made anew; DIR must be empty or one of this script's)
#   --reference DIR  compare each case's Datpt.dat with DIR/<case>/kavro77/...
#                    of an earlier run kept with --keep (bench/recovery/datpt_compare,
#                    relative tolerance --rel, default 1e-6)
#   --rel TOL        tolerance of the comparison
#
# Exit status 0, or 1 when a run or a comparison failed (the other cases are
# still run and printed).
set -euo pipefail
export LC_ALL=C

here="$(cd "$(dirname "$0")/.." && pwd)"
build="" kavro77="" peer="$here/../shared/peer" cases="481-t1,481-t02,961-t1,961-t02"
cpu="" repeat=1 use_peer=1 pass_bench=1 keep="" reference="" tolerance="1e-6"

die() { echo "peer-recovery: $*" >&2; exit 1; }

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="${2:?--build needs a directory}"; shift 2 ;;
    --kavro77) kavro77="${2:?--kavro77 needs a path}"; shift 2 ;;
    --peer) peer="${2:?--peer needs a directory}"; shift 2 ;;
    --cases) cases="${2:?--cases needs a list}"; shift 2 ;;
    --cpu) cpu="${2:?--cpu needs a core number}"; shift 2 ;;
    --repeat) repeat="${2:?--repeat needs a count}"; shift 2 ;;
    --no-peer) use_peer=0; shift ;;
    --no-pass-bench) pass_bench=0; shift ;;
    --keep) keep="${2:?--keep needs a directory}"; shift 2 ;;
    --reference) reference="${2:?--reference needs a directory}"; shift 2 ;;
    --rel) tolerance="${2:?--rel needs a tolerance}"; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
done

IFS=',' read -r -a case_list <<<"$cases"
for name in "${case_list[@]}"; do
  case "$name" in
    481-t1|481-t02|961-t1|961-t02|example) ;;
    *) die "unknown case $name (481-t1, 481-t02, 961-t1, 961-t02, example)" ;;
  esac
done
case "$repeat" in ''|*[!0-9]*|0) die "--repeat needs a count of at least 1" ;; esac
if [ -z "$build" ]; then
  if [ -x "$here/build-bench/simulator/kavro77" ]; then build="$here/build-bench"; else build="$here/build-release"; fi
fi
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
[ -n "$kavro77" ] || kavro77="$build/simulator/kavro77"
[ -x "$kavro77" ] || die "no simulator at $kavro77; build it: scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DKAVRO_BENCH=ON -DKAVRO_TESTS=OFF"
kavro77="$(cd "$(dirname "$kavro77")" && pwd)/$(basename "$kavro77")"
to_text="$build/bench/recovery/datpt_to_text"
compare="$build/bench/recovery/datpt_compare"
[ -x "$to_text" ] || die "no converter at $to_text; build with -DKAVRO_BENCH=ON: scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DKAVRO_BENCH=ON -DKAVRO_TESTS=OFF"
if [ -n "$reference" ]; then
  [ -x "$compare" ] || die "no comparer at $compare (a build with -DKAVRO_BENCH=ON has it)"
  [ -d "$reference" ] || die "no reference folder $reference"
fi
[ -f "$peer/rrmetrics.py" ] || die "no metric script $peer/rrmetrics.py (give the peer folder with --peer)"
peer="$(cd "$peer" && pwd)"
command -v python3 >/dev/null || die "python3 is needed for the metric script"
if [ "$use_peer" = 1 ] && ! command -v ngspice >/dev/null; then
  echo "ngspice is not installed (apt-get install ngspice): the peer's half is left out."
  use_peer=0
fi
pin=()
if [ -n "$cpu" ]; then
  command -v taskset >/dev/null || die "--cpu needs taskset"
  pin=(taskset -c "$cpu")
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/peer-recovery.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A kept folder is this script's alone: one that holds anything else is
# refused rather than cleared.
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  keep="$(cd "$keep" && pwd)"
  if [ ! -f "$keep/.peer-recovery" ] && [ -n "$(ls -A "$keep")" ]; then
    die "--keep $keep is not empty and was not made by this script"
  fi
  touch "$keep/.peer-recovery"
fi
printf '\n' >"$work/enter"

# Runs a command in folder $1 with standard input from $2 and its output into
# $3; its wall and processor times (user + system, s) into t_wall and t_cpu.
# Returns the command's status.
timed() {
  local cwd="$1" input="$2" out="$3" TIMEFORMAT='%3R %3U %3S' status=0 user sys
  shift 3
  { time (cd "$cwd" && "$@" <"$input" >"$out" 2>&1); } 2>"$work/times" || status=$?
  read -r t_wall user sys <"$work/times" || true
  t_cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')"
  return "$status"
}
shorter() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "-" || b + 0 < a + 0) ? b : a }'; }
# a / b with a format, "-" when either is missing or b is 0.
divide() {
  awk -v a="$1" -v b="$2" -v f="$3" -v s="${4:-1}" \
    'BEGIN { if (a == "-" || b == "-" || a == "" || b == "" || b + 0 == 0) print "-"; else printf f, s * a / b }'
}

# The deck of a case and its peer netlist.
deck_of() {
  case "$1" in
    example) echo "$here/examples/Kavro-input.dat" ;;
    *) echo "$here/bench/recovery/recovery-$1.dat" ;;
  esac
}
netlist_of() {
  case "$1" in
    *-t1) echo "$peer/pin_rr.cir" ;;
    *-t02) echo "$peer/pin_rr_t02.cir" ;;
  esac
}

# Metrics of rows "t i t v" through the peer's script: "Irrm trr Qrr"
# (A, us, uC), or "- - -" when the script finds no recovery in them. The
# script runs from a copy that prints six decimals instead of three or four,
# so that results can be compared to more digits; what it computes is the same.
metrics() {
  local line script="$work/rrmetrics.py"
  [ -f "$script" ] || sed -E 's/:\.[34]f\}/:.6f}/g' "$peer/rrmetrics.py" >"$script"
  if ! line="$(python3 "$script" "$1" 2>/dev/null)"; then
    echo "- - -"
    return
  fi
  echo "$line" | sed -E 's/.*Irrm=([^A ]*)A.*trr=([^u ]*)us.*Qrr=([^u ]*)uC.*/\1 \2 \3/'
}

# Runs kavro77 on a case into folder $1; sets k_wall k_cpu k_steps k_passes k_vf
# k_irrm k_trr k_qrr. Returns 1 when the run failed (reported).
run_kavro77() {
  local dir="$1" name="$2" drive="$1/drive" status=0 prot r
  k_wall="-" k_cpu="-" k_steps="-" k_passes="-" k_vf="-" k_irrm="-" k_trr="-" k_qrr="-"
  for ((r = 1; r <= repeat; r++)); do
    rm -rf "$drive"
    mkdir -p "$drive/Kavro_win/Kavro_dat" "$drive/Kavro_win/Kavro_plot"
    cp "$(deck_of "$name")" "$drive/Kavro_win/Kavro-input.dat"
    timed "$dir" "$work/enter" "$dir/screen.txt" \
      env KAVRO_HEADLESS=1 KAVRO_DRIVE_C="$drive" "${pin[@]}" "$kavro77" || status=$?
    if [ "$status" != 0 ]; then
      echo "  kavro77 failed on $name (exit status $status); the end of its screen output:"
      tail -n 5 "$dir/screen.txt" | sed 's/^/    /'
      return 1
    fi
    k_wall="$(shorter "$k_wall" "$t_wall")"
    k_cpu="$(shorter "$k_cpu" "$t_cpu")"
  done
  prot="$drive/Kavro_win/Kavro-output.dat"
  k_steps="$(grep -a 'time steps=' "$prot" | tail -n 1 | sed -E 's/.*time steps= *([0-9]+).*/\1/')"
  k_passes="$(grep -a 'Iter.-steps =' "$prot" | tail -n 1 | sed -E 's/.*Iter.-steps = *([0-9]+).*/\1/')"
  [ -n "$k_steps" ] || k_steps="-"
  [ -n "$k_passes" ] || k_passes="-"
  if ! k_vf="$("$to_text" "$drive/Kavro_win/Kavro_dat/Datpt.dat" "$dir/kavro77-rows.txt" 2>"$dir/convert.txt")"; then
    echo "  the converter failed on $name: $(cat "$dir/convert.txt")"
    k_vf="-"
    return 1
  fi
  k_vf="$(echo "$k_vf" | sed -E 's/^vf = //')"
  read -r k_irrm k_trr k_qrr <<<"$(metrics "$dir/kavro77-rows.txt")"
}

# Runs the peer on a case into folder $1; sets p_wall p_cpu p_steps p_rejected
# p_passes p_vf p_irrm p_trr p_qrr. Returns 1 when the run failed (reported).
# The netlist is the peer's own, with the mesh lines of the finer mesh for
# the 961-node cases and a report of the analysis' counts after the run;
# physics and tolerances stay as they are.
run_peer() {
  local dir="$1" name="$2" source net rows status=0 log r
  p_wall="-" p_cpu="-" p_steps="-" p_rejected="-" p_passes="-" p_vf="-" p_irrm="-" p_trr="-" p_qrr="-"
  source="$(netlist_of "$name")"
  [ -f "$source" ] || { echo "  no peer netlist $source"; return 1; }
  net="$dir/peer.cir"
  mkdir -p "$dir/run"
  case "$name" in
    961-*)
      sed -E -e 's/^(\+ x\.mesh loc=15\.0) n=151$/\1 n=301/' \
        -e 's/^(\+ x\.mesh loc=105\.0) n=331$/\1 n=661/' \
        -e 's/^(\+ x\.mesh loc=120\.0) n=481$/\1 n=961/' "$source" >"$net"
      if [ "$(grep -cE '^\+ x\.mesh loc=(15\.0 n=301|105\.0 n=661|120\.0 n=961)$' "$net")" != 3 ]; then
        echo "  the mesh lines of $source are not the expected ones (n=151/331/481): no 961-node netlist"
        return 1
      fi ;;
    *) cp "$source" "$net" ;;
  esac
  sed -i -E 's/^run$/run\nrusage all/' "$net"
  grep -q '^rusage all$' "$net" || { echo "  no \"run\" line in the control block of $source"; return 1; }
  rows="$(sed -nE 's/^wrdata +([^ ]+) .*/\1/p' "$net" | head -n 1)"
  [ -n "$rows" ] || { echo "  no wrdata line in $source"; return 1; }
  log="$dir/peer.log"
  for ((r = 1; r <= repeat; r++)); do
    rm -f "$dir/run/$rows"
    timed "$dir/run" /dev/null "$log" "${pin[@]}" ngspice -b "$net" || status=$?
    # ngspice -b ends with status 1 after a control block even when the run
    # went well ("no simulations run" of the batch part): the judge is the
    # rows file and the analysis' counts.
    if [ ! -s "$dir/run/$rows" ] || ! grep -q '^Transient iterations = ' "$log"; then
      echo "  ngspice failed on $name (exit status $status, no rows or no transient counts); the end of its output:"
      tail -n 5 "$log" | sed 's/^/    /'
      return 1
    fi
    p_wall="$(shorter "$p_wall" "$t_wall")"
    p_cpu="$(shorter "$p_cpu" "$t_cpu")"
  done
  p_steps="$(sed -nE 's/^Accepted timepoints = *([0-9]+).*/\1/p' "$log" | tail -n 1)"
  p_rejected="$(sed -nE 's/^Rejected timepoints = *([0-9]+).*/\1/p' "$log" | tail -n 1)"
  p_passes="$(sed -nE 's/^Transient iterations = *([0-9]+).*/\1/p' "$log" | tail -n 1)"
  p_vf="$(sed -nE 's/^vf *= *([-+0-9.eE]+).*/\1/p' "$log" | tail -n 1)"
  for v in p_steps p_rejected p_passes p_vf; do [ -n "${!v}" ] || printf -v "$v" '%s' "-"; done
  read -r p_irrm p_trr p_qrr <<<"$(metrics "$dir/run/$rows")"
}

failed=0
summary=()
echo "kavro77: $kavro77"
[ "$use_peer" = 1 ] && echo "peer:    $(ngspice --version 2>/dev/null | sed -nE 's/.*(ngspice-[0-9.]+).*/\1/p' | head -n 1) ($peer)"
[ -n "$cpu" ] && echo "every run pinned to core $cpu"
[ "$repeat" -gt 1 ] && echo "every program run $repeat times, the shortest wall time kept"
for name in "${case_list[@]}"; do
  dir="$work/$name"
  [ -n "$keep" ] && dir="$keep/$name"
  rm -rf "$dir"
  mkdir -p "$dir/kavro77"
  case "$name" in
    example) title="example deck" ;;
    *) title="${name%-*} nodes, tau = $( [ "${name#*-}" = t1 ] && echo 1 || echo 0.2 ) us" ;;
  esac
  echo
  echo "== $name ($title)"
  run_kavro77 "$dir/kavro77" "$name" || failed=1
  p_wall="-" p_cpu="-" p_steps="-" p_rejected="-" p_passes="-" p_vf="-" p_irrm="-" p_trr="-" p_qrr="-"
  if [ "$use_peer" = 1 ] && [ "$name" != example ]; then
    mkdir -p "$dir/peer"
    run_peer "$dir/peer" "$name" || failed=1
  fi
  ratio="$(divide "$k_wall" "$p_wall" "%.3f")"
  printf '  %-22s %14s %14s\n' "" "kavro77" "peer"
  printf '  %-22s %14s %14s\n' "wall time (s)" "$k_wall" "$p_wall"
  printf '  %-22s %14s %14s\n' "processor time (s)" "$k_cpu" "$p_cpu"
  printf '  %-22s %14s\n' "ratio kavro77/peer" "$ratio"
  printf '  %-22s %14s %14s\n' "accepted time steps" "$k_steps" "$p_steps"
  printf '  %-22s %14s %14s\n' "rejected steps" "-" "$p_rejected"
  printf '  %-22s %14s %14s\n' "Newton passes" "$k_passes" "$p_passes"
  printf '  %-22s %14s %14s\n' "wall per pass (us)" "$(divide "$k_wall" "$k_passes" "%.1f" 1e6)" \
    "$(divide "$p_wall" "$p_passes" "%.1f" 1e6)"
  printf '  %-22s %14s %14s\n' "Irrm (A)" "$k_irrm" "$p_irrm"
  printf '  %-22s %14s %14s\n' "trr (us)" "$k_trr" "$p_trr"
  printf '  %-22s %14s %14s\n' "Qrr (uC)" "$k_qrr" "$p_qrr"
  printf '  %-22s %14s %14s\n' "forward voltage (V)" "$k_vf" "$p_vf"
  if [ -n "$reference" ]; then
    ref="$reference/$name/kavro77/drive/Kavro_win/Kavro_dat/Datpt.dat"
    new="$dir/kavro77/drive/Kavro_win/Kavro_dat/Datpt.dat"
    if [ ! -f "$ref" ]; then
      echo "  no reference $ref"
      failed=1
    elif [ ! -f "$new" ]; then
      echo "  no Datpt.dat of this run to compare"
      failed=1
    else
      status=0
      out="$("$compare" --rel "$tolerance" "$ref" "$new" 2>&1)" || status=$?
      echo "  against the reference: $(echo "$out" | grep -E '^(worst  |differs)' | tr '\n' ';' | sed 's/;$//')"
      echo "  $(echo "$out" | tail -n 1)"
      [ "$status" = 0 ] || failed=1
    fi
  fi
  summary+=("| $name | $p_wall | $k_wall | $ratio |")
done

echo
echo "Summary (wall times in s):"
echo "| case | peer s | kavro77 s | ratio |"
echo "| --- | ---: | ---: | ---: |"
printf '%s\n' "${summary[@]}"

echo
if [ "$pass_bench" = 1 ]; then
  if [ -x "$build/bench/newton_pass_bench" ]; then
    echo "Per-pass benchmark ($build/bench/newton_pass_bench):"
    # A benchmark that stops on a failed check still exits 0: its output tells.
    bench_status=0
    bench_out="$("${pin[@]}" "$build/bench/newton_pass_bench" 2>&1)" || bench_status=1
    printf '%s\n' "$bench_out"
    if [ "$bench_status" = 1 ] || grep -q "ERROR OCCURRED" <<<"$bench_out"; then
      echo "  the per-pass benchmark failed"
      failed=1
    fi
  else
    echo "The per-pass benchmark is not built ($build/bench/newton_pass_bench missing)."
  fi
fi
exit "$failed"
