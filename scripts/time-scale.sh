#!/usr/bin/env bash
# Prints how many times slower than a quiet machine this one runs now (at
# least 1, one decimal): the median of five short runs of a fixed loop
# against that loop's time on a quiet 8-core machine of the project's.
# The tests stretch their deadlines by it (KORVANT_TEST_TIME_SCALE).
set -euo pipefail

# Seconds of the loop on the quiet machine.
quiet=0.12

times=()
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  awk 'BEGIN { s = 0; for (i = 0; i < 2000000; i++) s += i % 7; if (s < 0) print s }'
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000 ))")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
awk -v t="$median" -v q="$quiet" 'BEGIN { f = t / 1e6 / q; if (f < 1) f = 1; printf "%.1f\n", f + 0.05 }'
