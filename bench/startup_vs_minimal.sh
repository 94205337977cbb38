#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# startup_vs_minimal.sh BUILD [RUNS [WINDOW]]: the window's start-up against a minimal Qt 6
# window's, side by side.
#
# Both programs print the wall-clock time of their first complete frame when
# TRACINOR_STARTUP_PROBE is set (the window: app/main.cpp; the yardstick: app/bench/
# minimal_window.cpp, one frameless 800 x 600 widget). RUNS pairs (default 31) are run, both
# programs once in each pair, in an order drawn at random for every pair, on one display: the
# current one, or else one virtual display (Xvfb, 1024 x 768 x 24) for the whole run. A run's
# time is from just before the program starts to its first complete frame; the program is then
# ended. Prints the medians, the median of the ratios of the pairs and the ratios' quartiles and
# extremes. BUILD is a build with the benchmarks and the window, the bench preset's:
# build-bench. WINDOW is another window program to measure against the same yardstick.
set -euo pipefail
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi
build=$(readlink -f "$1")
runs=${2:-31}
window_exe=$(readlink -f "${3:-$build/app/tracinor}")
minimal_exe=$build/app/minimal_window
work=$(mktemp -d "${TMPDIR:-/tmp}/startup-vs-minimal.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The milliseconds from the start of the program to its first complete frame.
startup() {
    local start pid probe
    : >"$work/err"
    start=$EPOCHREALTIME
    TRACINOR_STARTUP_PROBE=1 "$1" >/dev/null 2>"$work/err" &
    pid=$!
    until grep -q '^first-paint ' "$work/err"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            grep -q '^first-paint ' "$work/err" && break
            echo "startup_vs_minimal: $1 ended without its first frame" >&2
            exit 1
        fi
        sleep 0.01
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    probe=$(LC_ALL=C awk '/^first-paint / { print $2; exit }' "$work/err")
    # The probe's seconds and milliseconds against the start's seconds and microseconds (whose
    # decimal mark follows the locale).
    echo $((${probe%.*} * 1000 + 10#${probe#*.} - (${start%[.,]*} * 1000000 + 10#${start#*[.,]}) / 1000))
}

: >"$work/times"
window_first=0
for _ in $(seq "$runs"); do
    if ((RANDOM % 2)); then
        w=$(startup "$window_exe")
        m=$(startup "$minimal_exe")
        window_first=$((window_first + 1))
    else
        m=$(startup "$minimal_exe")
        w=$(startup "$window_exe")
    fi
    echo "$m $w" >>"$work/times"
done

source "$(dirname "${BASH_SOURCE[0]}")/pairs.sh"
summarize_pairs "$work/times"
minimal=$first
window=$second
echo "pairs: $runs (the window first in $window_first)"
echo "minimal_window: median $minimal ms to the first complete frame"
echo "tracinor:       median $window ms to the first complete frame"
echo "ratio tracinor / minimal: median $ratio ($spread)"
