#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run-target.sh TARGET SEEDS WORK SECONDS: runs a fuzz target for SECONDS on its committed seeds,
# keeping what it finds in WORK (new inputs in WORK/corpus, a failing input in WORK/).
set -euo pipefail
target=$1 seconds=$4
mkdir -p "$3/corpus"
# Absolute paths: a target may work in a folder of its own.
seeds=$(realpath "$2") work=$(realpath "$3")
exec "$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"
