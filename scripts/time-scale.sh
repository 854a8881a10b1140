#!/usr/bin/env bash
# Prints how many times slower than a quiet machine this one runs now (at
# least 1, one decimal): the median of five short runs of a fixed loop
# against that loop's time on a quiet 8-core machine of the project's, or the
# load per core when that is more.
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
# The scheduler serves a short new task first even on a busy machine, so the
# loop alone misses a sustained load: the tasks waiting per core (the last
# minute's load average over the cores) are a floor.
load=$(cut -d' ' -f1 /proc/loadavg)
cores=$(nproc)
awk -v t="$median" -v q="$quiet" -v l="$load" -v c="$cores" \
  'BEGIN { f = t / 1e6 / q; if (l / c > f) f = l / c; if (f < 1) f = 1; printf "%.1f\n", f + 0.05 }'
