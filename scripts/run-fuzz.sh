#!/usr/bin/env bash
# Runs every fuzz target of a build (or those FUZZ_TARGETS names) for the
# given seconds each, one after another, from a copy of its committed seed
# corpus. Fails when any target finds a crash, a leak, a timeout, an
# out-of-memory or a single block of 64 MiB or more; the input that did it is
# kept under <build>/fuzz-artifacts/.
set -euo pipefail
build=${1:?usage: run-fuzz.sh <build-dir> [seconds]}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LANG=C.UTF-8

targets=${FUZZ_TARGETS:-$(cd "$build/tests/fuzz" && ls fuzz_* | grep -v '^fuzz_replay_\|seed_maker$' | sed 's/^fuzz_//')}
summary=()
failed=0
for target in $targets; do
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # New finds go to the build's copy; the committed seeds stay as they are.
  cp -n "$root/tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  # The regression inputs are read as seeds too.
  seeds=()
  [ -d "$root/tests/fuzz/regressions/$target" ] && seeds+=("$root/tests/fuzz/regressions/$target")
  echo "== $target: $seconds s"
  status=0
  "$build/tests/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=64 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || echo 'cov: ?')
  if [ "$status" -ne 0 ]; then
    failed=1
    summary+=("$target: FAILED (exit $status) after $runs runs, $coverage; see $log and $artifacts")
    tail -n 40 "$log"
  else
    summary+=("$target: $runs runs, $coverage")
  fi
done

echo
printf '%s\n' "${summary[@]}"
exit "$failed"
