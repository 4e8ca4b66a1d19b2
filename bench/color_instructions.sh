#!/bin/sh
# Instructions per conversion of every color_bench case, counted by callgrind: on a shared,
# loaded machine the timings wander by tens of percent, the instruction counts do not.
#
# usage: bench/color_instructions.sh [path to color_bench]
set -eu

bench=${1:-build/release/bench/color_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for function in convert convertFirstVersion; do
    for case in three_in_gamut three_saturated yellow_in_gamut yellow_saturated \
                cyan_in_gamut cyan_saturated five_in_gamut five_saturated; do
        valgrind --tool=callgrind --callgrind-out-file="$work/out" "$bench" \
            --benchmark_filter="^$function/$case\$" --benchmark_min_time=0.02 >/dev/null 2>&1
        # The timed loop is the out-of-line run<...>: its inclusive count over the number of
        # conversions it made (its most frequent call, xyzToLaser) is the cost of one.
        callgrind_annotate --inclusive=yes --tree=caller "$work/out" 2>/dev/null |
            python3 -c '
import re, sys
inclusive = calls = None
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+) \([^)]*\)\s+\*\s.*::run<", line)
    if m:
        inclusive = int(m[1].replace(",", ""))
    m = re.match(r"\s*[\d,]+ \([^)]*\)\s+<\s.*::run<.*\(([\d,]+)x\)", line)
    if m:
        calls = max(calls or 0, int(m[1].replace(",", "")))
name = sys.argv[1]
print(f"{name:40s} {inclusive / calls:6.1f}" if inclusive and calls else f"{name}: not found")
' "$function/$case"
    done
done
