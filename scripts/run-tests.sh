#!/usr/bin/env bash
# Runs every test of a build inside one Xvfb, with the sanitizers' settings.
set -euo pipefail
build=${1:?usage: run-tests.sh <build-dir>}
root=$(cd "$(dirname "$0")/.." && pwd)

# The runtime's guess at the size of a dynamic TLS block reads the word
# before it; a block that malloc places 16 bytes past a page boundary then
# hands the leak checker a bogus range and it crashes at exit (seen with the
# GL driver's blocks). Those blocks are reachable through the thread's own
# TLS anyway, so nothing is lost by not tracking them.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The ThreadSanitizer build (KORVANT_SANITIZE=thread): a race fails its test
# at exit; races within the GL driver's own threads are not ours.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:print_suppressions=0:second_deadlock_stack=1"
# llvmpipe starts a thread per core in every GL process otherwise.
export LP_NUM_THREADS=2
# GL tests fail instead of skipping when there is no display.
export KORVANT_REQUIRE_GL=1
# Tests must not depend on the user's locale or home.
export LANG=C.UTF-8
export HOME="${TMPDIR:-/tmp}/korvant-test-home"
mkdir -p "$HOME"

jobs=${JOBS:-$(nproc)}
scripts_dir="$root/scripts"
# Deadlines in the tests and the time limit of each test grow with how much
# slower than a quiet machine this one runs now.
scale=${KORVANT_TEST_TIME_SCALE:-$("$scripts_dir/time-scale.sh")}
# ThreadSanitizer runs a program several times slower than the address
# sanitizer the limits are made for.
if grep -q '^KORVANT_SANITIZE:[A-Z]*=thread$' "$build/CMakeCache.txt" 2>/dev/null; then
  scale=$(awk -v s="$scale" 'BEGIN { printf "%.1f", s * 4 }')
fi
export KORVANT_TEST_TIME_SCALE=$scale
# The limit of a test on a quiet machine. The longest, whole client sessions
# drawn by the software renderer, take up to 100 s alone under the sanitizer
# and up to three times that among the suite's own load, which the scale
# measured before the tests does not see; a hung test still ends.
timeout=$(awk -v s="$scale" 'BEGIN { printf "%d", 360 * s + 0.5 }')
echo "tests: $(nproc) cores, $jobs at once, time scale $scale (test limit ${timeout} s), load $(cut -d' ' -f1-3 /proc/loadavg)"

# One Xvfb of our own for the whole run. It picks a free display itself
# (-displayfd), so runs side by side never share one, and it never resets:
# a server that resets when its last client leaves refuses the clients that
# connect meanwhile.
xdir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$xdir/display" 2>"$xdir/log" &
xvfb=$!
stop_xvfb() {
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$xdir"
}
trap stop_xvfb EXIT
for _ in $(seq 1 600); do
  if [ -s "$xdir/display" ] && grep -q '^[0-9][0-9]*$' "$xdir/display"; then
    break
  fi
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$xdir/log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^[0-9][0-9]*$' "$xdir/display"; then
  echo "Xvfb gave no display within 60 s" >&2
  exit 1
fi
export DISPLAY=":$(cat "$xdir/display")"

cd "$build"
# CTest runs each test suite of a program as one test (KorvantTestSuites.cmake);
# a suite name two programs share would make two tests of one name.
twice=$(ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | uniq -d)
if [ -n "$twice" ]; then
  echo "test suites of the same name in two test programs: $twice" >&2
  exit 1
fi
ctest --no-tests=error --output-on-failure -j "$jobs" --timeout "$timeout" "${@:2}"
