#!/usr/bin/env bash
# Where the time of one Newton pass goes: runs the whole-pass benchmark of
# newton_pass_bench under perf (call graphs by DWARF unwinding, so that inlined
# and tail-called code is found) and prints, as shares of the pass alone (the
# benchmark's set-up, restore and checks left out), the stages, the symbols by
# their own time, the libm entry points with everything they call inside libm,
# who calls them, and who calls memset and memcpy.
#
# Build the benchmark first (a Release build, the project's own flags):
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRO_BENCH=ON -DKAVRO_TESTS=OFF
#   cmake --build build-bench --target newton_pass_bench
# Usage: bash bench/newton-pass-perf.sh [BUILD_DIR [SECONDS [CPU]]]
#   BUILD_DIR  build directory holding bench/newton_pass_bench (default build-bench)
#   SECONDS    benchmark time under perf (default 8)
#   CPU        core to run on (default: the last one)
# Needs perf (Debian package linux-perf) and python3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build-bench}"
seconds="${2:-8}"
cpu="${3:-$(($(nproc) - 1))}"
[[ "$build" = /* ]] || build="$here/$build"
bench="$build/bench/newton_pass_bench"

command -v perf > /dev/null || { echo "perf is not installed (Debian package linux-perf)" >&2; exit 1; }
command -v python3 > /dev/null || { echo "python3 is not installed" >&2; exit 1; }
[ -x "$bench" ] || { echo "no benchmark $bench: build the target newton_pass_bench there first" >&2; exit 1; }
[[ "$seconds" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "SECONDS must be a number: $seconds" >&2; exit 1; }
[[ "$cpu" =~ ^[0-9]+$ ]] || { echo "CPU must be a core number: $cpu" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! taskset -c "$cpu" perf record -q -F 1000 --call-graph dwarf,16384 -o "$work/perf.data" \
    "$bench" --benchmark_filter='^BM_NewtonPass/' --benchmark_min_time="$seconds" > "$work/bench.txt" 2> "$work/perf.err"; then
  echo "perf record failed:" >&2
  cat "$work/perf.err" >&2
  exit 1
fi
grep -E '^BM_' "$work/bench.txt" || { echo "the benchmark printed no result:" >&2; cat "$work/bench.txt" >&2; exit 1; }
grep -q 'ERROR OCCURRED' "$work/bench.txt" && exit 1
perf script -i "$work/perf.data" -F ip,sym,dso 2> /dev/null > "$work/script.txt"

python3 - "$work/script.txt" << 'EOF'
import collections, re, sys

# Symbols of libm code that perf shows as inlined frames of their own.
LIBM_PARTS = ('exp', 'log', 'pow', 'asuint64', 'asdouble', 'top12', 'top16', 'checkint', 'specialcase')

def samples(path):
    chain = []
    for line in open(path, errors='replace'):
        line = line.rstrip('\n')
        if not line.strip():
            if chain:
                yield chain
            chain = []
            continue
        m = re.match(r'\s*[0-9a-f]+ (.*) \((.*)\)$', line)
        if m:
            chain.append((m.group(1), m.group(2).rsplit('/', 1)[-1]))
    if chain:
        yield chain

def is_libm(sym, dso):
    return dso.startswith('libm') or (dso == 'inlined' and any(p in sym for p in LIBM_PARTS))

def entry_name(sym):
    return re.sub(r'_(fma|fma4|avx2|avx512|sse2)$', '', re.sub(r'^(__)?(GI___|ieee754_|__)?', '', sym))

stage, own, libm, caller, memory = (collections.Counter() for _ in range(5))
total = inpass = 0
for ch in samples(sys.argv[1]):
    total += 1
    names = [n for n, _ in ch]
    # the timed body of the benchmark, not the set-up's own transient run
    if not any('time_case' in n for n in names):
        continue
    stages = [n for n in names if n.startswith('sim::step_')]
    if not stages and not any(k in n for n in names for k in ('full_pass', 'evaluate', 'pass_head')):
        continue
    inpass += 1
    stage[stages[-1] if stages else 'pass driver'] += 1
    sym, dso = ch[0]
    own[sym if sym != '[unknown]' else '[unknown] ' + dso] += 1
    if re.match(r'__(memset|memcpy|memmove)', sym) and len(ch) > 1:
        memory[ch[1][0] + ' -> ' + sym.split('_')[2]] += 1
    k = 0
    while k < len(ch) and is_libm(*ch[k]):
        k += 1
    if k:
        libm[entry_name(ch[k - 1][0])] += 1
        if k < len(ch):
            caller[ch[k][0] + ' -> ' + entry_name(ch[k - 1][0])] += 1

if not inpass:
    sys.exit('no sample inside the pass: perf found no call graphs')

def show(title, counter, n):
    print('-- ' + title)
    for name, v in counter.most_common(n):
        print(f'{100 * v / inpass:6.1f} %  {name}')

print(f'{inpass} of {total} samples inside the pass; shares of the pass:')
show('stages', stage, 20)
show('symbols, own time', own, 25)
show(f'libm entry points with what they call inside libm ({100 * sum(libm.values()) / inpass:.1f} % in all)', libm, 10)
show('libm by caller', caller, 12)
show('memset/memcpy by caller', memory, 8)
EOF
