#!/usr/bin/env bash
# all_vs_floor.sh BUILD [RUNS [EXPORT]]: `tracinor-export --all` against its floor, side by side.
#
# The floor (write_floor) writes the very files a run of --all writes, each into a temporary
# file beside its target, synced and renamed, and does nothing else. Both run RUNS times
# (default 31), one after the other in turn, into folders of their own on the same file system;
# the wall time of each run is taken with date +%s%N. Prints the medians and the median of the
# ratios of the pairs. BUILD is a build with the benchmarks, the bench preset's: build-bench
# (`bench/all_vs_floor.sh build-bench 41`). EXPORT is another tracinor-export to measure (an
# older build, say) against the floor built in BUILD.
set -euo pipefail
build=$(readlink -f "$1")
runs=${2:-31}
export_exe=$(readlink -f "${3:-$build/cli/tracinor-export}")
floor_exe=$build/bench/write_floor
work=$(mktemp -d "${TMPDIR:-/tmp}/all-vs-floor.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/source" "$work/all" "$work/floor"
(cd "$work" && "$export_exe" --all source >/dev/null)

now() { date +%s%N; }
: >"$work/times"
for _ in $(seq "$runs"); do
    a=$(now)
    "$floor_exe" "$work/source" "$work/floor"
    b=$(now)
    (cd "$work" && "$export_exe" --all all >/dev/null)
    c=$(now)
    echo "$(((b - a) / 1000)) $(((c - b) / 1000))" >>"$work/times"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
floor=$(cut -d' ' -f1 "$work/times" | median)
all=$(cut -d' ' -f2 "$work/times" | median)
ratio=$(awk '{ printf "%.3f\n", $2 / $1 }' "$work/times" | median)
files=$(ls -A "$work/source" | wc -l)
echo "files: $files, runs: $runs"
echo "write_floor:           median $((floor / 1000)).$(printf '%03d' $((floor % 1000))) ms"
echo "tracinor-export --all: median $((all / 1000)).$(printf '%03d' $((all % 1000))) ms"
echo "ratio --all / floor:   median $ratio"
