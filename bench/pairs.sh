# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the side-by-side scripts of bench/: the figures of a file of pairs of times.
#
#   median                       the median of the numbers on standard input, one a line
#   summarize_pairs TIMES        of TIMES, lines "A B" of one pair each: sets `first` and
#                                `second` to the medians of A and of B, `ratio` to the median of
#                                the pairs' B / A and `spread` to their extremes and quartiles
median() { LC_ALL=C sort -n | LC_ALL=C awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

summarize_pairs() {
    local ratios
    ratios=$(LC_ALL=C awk '{ printf "%.3f\n", $2 / $1 }' "$1" | LC_ALL=C sort -n)
    first=$(cut -d' ' -f1 "$1" | median)
    second=$(cut -d' ' -f2 "$1" | median)
    ratio=$(median <<<"$ratios")
    spread=$(LC_ALL=C awk '{ v[NR] = $1 } END {
        printf "min %s, quartiles %s %s, max %s", v[1], v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)], v[NR] }' \
        <<<"$ratios")
}
