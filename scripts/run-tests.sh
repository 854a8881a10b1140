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
# llvmpipe starts a thread per core in every GL process otherwise.
export LP_NUM_THREADS=2
# GL tests fail instead of skipping when there is no display.
export KORVANT_REQUIRE_GL=1
# Tests must not depend on the user's locale or home.
export LANG=C.UTF-8
export HOME="${TMPDIR:-/tmp}/korvant-test-home"
mkdir -p "$HOME"

jobs=${JOBS:-$(nproc)}
cd "$build"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --no-tests=error --output-on-failure -j "$jobs" "${@:2}"
