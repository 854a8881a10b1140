#!/usr/bin/env bash
# Starts the client on resources/, under Xvfb when there is no display. It
# runs in a working folder of the build ("run/") that holds the marker
# ".skip-update" and "game" as a link to resources/, so its logs stay out of
# the source tree.
set -euo pipefail
build=${1:?usage: run-client.sh <build-dir>}
root=$(cd "$(dirname "$0")/.." && pwd)
client="$build/game/app/korvant"
if [ ! -x "$client" ]; then
  echo "The client is not built yet: $client" >&2
  exit 1
fi
case "$build" in
  /*) work="$build/run" ;;
  *) work="$root/$build/run" ;;
esac
case "$client" in
  /*) ;;
  *) client="$root/$client" ;;
esac
mkdir -p "$work"
touch "$work/.skip-update"
ln -sfn "$root/resources" "$work/game"
cd "$work"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$client" "${@:2}"
fi
exec "$client" "${@:2}"
