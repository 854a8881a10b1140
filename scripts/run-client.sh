#!/usr/bin/env bash
# Starts the client on resources/, under Xvfb when there is no display.
set -euo pipefail
build=${1:?usage: run-client.sh <build-dir>}
root=$(cd "$(dirname "$0")/.." && pwd)
client="$build/game/app/korvant"
if [ ! -x "$client" ]; then
  echo "The client is not built yet: $client" >&2
  exit 1
fi
cd "$root/resources"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/$client" "${@:2}"
fi
exec "$root/$client" "${@:2}"
