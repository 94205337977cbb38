#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# all_with_many_fonts.sh [EXPORT ...]: `2 csv`, `2 rtf`, `--all` timed (hyperfine) with the system's fonts, then
# with fonts-noto-core and -extra unpacked into NOTO_WORK, not installed, and added by FONTCONFIG_FILE.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
work=${NOTO_WORK:-${TMPDIR:-/tmp}/tracinor-noto}
runs=${RUNS:-20}
if (($# == 0)); then set -- "$here/../build-release/cli/tracinor-export"; fi
mkdir -p "$work/debs" "$work/root" "$work/fontconfig" "$work/cache" "$work/out"

if [[ ! -d $work/root/usr/share/fonts ]]; then
    (cd "$work/debs" && apt-get download fonts-noto-core fonts-noto-extra)
    for deb in "$work"/debs/*.deb; do dpkg -x "$deb" "$work/root"; done
fi
# The work folder's cache folder comes first: fontconfig writes the caches it makes there only.
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$work/fontconfig</cachedir>
  <include>/etc/fonts/fonts.conf</include>
  <dir>$work/root/usr/share/fonts</dir>
</fontconfig>
EOF
FONTCONFIG_FILE=$work/fonts.conf fc-list >/dev/null
echo "faces: system $(fc-list | wc -l), with Noto $(FONTCONFIG_FILE=$work/fonts.conf fc-list | wc -l)"

# Every run keeps its user cache folder (XDG_CACHE_HOME) in the work folder, not in the home.
printf '%-7s %-6s %10s %8s  %s\n' fonts saves median_ms mean_ms export
for fonts in system noto; do
    environment=(env "XDG_CACHE_HOME=$work/cache")
    if [[ $fonts == noto ]]; then environment+=("FONTCONFIG_FILE=$work/fonts.conf"); fi
    for command in "2 csv" "2 rtf" "--all"; do
        for export_exe in "$@"; do
            export_exe=$(readlink -f "$export_exe")
            if [[ $command == --all ]]; then target=$work/out/all; else target=$work/out/t; fi
            hyperfine -N --style none --warmup 3 --runs "$runs" --prepare "rm -rf $work/out/all" \
                --export-csv "$work/result.csv" \
                "${environment[*]} $export_exe $command $target" >/dev/null
            LC_ALL=C awk -F, -v f="$fonts" -v c="$command" -v e="$export_exe" 'NR == 2 {
                printf "%-7s %-6s %10.1f %8.1f  %s\n", f, c, $4 * 1000, $2 * 1000, e }' "$work/result.csv"
        done
    done
done
