#!/usr/bin/env bash
# Runs every benchmark program of a build (GL ones under Xvfb when there is no display).
set -euo pipefail
build=${1:?usage: run-bench.sh <build-dir>}
shopt -s nullglob
# llvmpipe starts a thread per core otherwise; the figures are compared at two.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$b" || status=1
  else
    "$b" || status=1
  fi
done
exit $status
