#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# all_vs_floor.sh BUILD [RUNS [EXPORT]]: `tracinor-export --all` against its floor, side by side.
#
# The floor (write_floor) writes the very files a run of --all writes and makes the durable
# steps --all makes, on as many threads as --all runs its saves, and nothing else: each file
# into a temporary file beside its target, synced and renamed, then the folder synced once.
# RUNS pairs (default 31) are run, both programs once in each pair, in an order drawn at random
# for every pair, into folders of their own on the same file system, each started the same way
# (from this shell, the folder named by its full path); the wall time of each run is taken from
# bash's clock ($EPOCHREALTIME, no process started to read it). Prints the medians, the median of the ratios of the pairs and the
# ratios' quartiles and extremes. BUILD is a build with the benchmarks, the bench preset's:
# build-bench (`bench/all_vs_floor.sh build-bench 41`). EXPORT is another tracinor-export to
# measure (an older build, say) against the floor built in BUILD. FLOOR_THREADS, when set, is
# the floor's number of threads (by default that of --all's saves).
set -euo pipefail
build=$(readlink -f "$1")
runs=${2:-31}
export_exe=$(readlink -f "${3:-$build/cli/tracinor-export}")
floor_exe=$build/bench/write_floor
floor_args=()
if [[ -n ${FLOOR_THREADS:-} ]]; then floor_args=(--threads "$FLOOR_THREADS"); fi
work=$(mktemp -d "${TMPDIR:-/tmp}/all-vs-floor.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/source" "$work/all" "$work/floor"
(cd "$work" && "$export_exe" --all source >/dev/null)

# The microseconds of a time of $EPOCHREALTIME (its decimal mark follows the locale).
micros() { echo $((${1%[.,]*} * 1000000 + 10#${1#*[.,]})); }
floor_run() {
    local a=$EPOCHREALTIME
    "$floor_exe" "${floor_args[@]}" "$work/source" "$work/floor"
    local b=$EPOCHREALTIME
    floor_time=$(($(micros "$b") - $(micros "$a")))
}
all_run() {
    local a=$EPOCHREALTIME
    "$export_exe" --all "$work/all" >/dev/null
    local b=$EPOCHREALTIME
    all_time=$(($(micros "$b") - $(micros "$a")))
}
: >"$work/times"
floor_first=0
for _ in $(seq "$runs"); do
    if ((RANDOM % 2)); then
        floor_run
        all_run
        floor_first=$((floor_first + 1))
    else
        all_run
        floor_run
    fi
    echo "$floor_time $all_time" >>"$work/times"
done

source "$(dirname "${BASH_SOURCE[0]}")/pairs.sh"
ms() { echo "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000))) ms"; }
summarize_pairs "$work/times"
floor=$first
all=$second
files=$(ls -A "$work/source" | wc -l)
echo "files: $files, pairs: $runs (floor first in $floor_first)"
echo "write_floor:           median $(ms "$floor")"
echo "tracinor-export --all: median $(ms "$all")"
echo "ratio --all / floor:   median $ratio ($spread)"
