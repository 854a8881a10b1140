#!/usr/bin/env bash
# Starts the client on resources/, under Xvfb when there is no display,
# against the sample server it starts on a free loopback port; with
# SERVER=host:port it starts none and connects there. It stops the sample
# server when the client ends (also on Ctrl-C) and ends with the client's
# exit code.
#
# The client runs in a working folder of the build ("run/", or
# KORVANT_RUN_FOLDER) that holds the marker ".skip-update" and "game/", its
# resource root: links to every entry of resources/, and the client
# configuration for the server in "game/platforms/user/ClientConfig.xml",
# which the client finds before resources/ClientConfig.xml. Its logs stay out
# of the source tree.
set -euo pipefail
build=${1:?usage: run-client.sh <build-dir> [client arguments]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in
  /*) ;;
  *) build="$root/$build" ;;
esac
client="$build/game/app/korvant"
sample_server="$build/tests/support/korvant-sample-server"
if [ ! -x "$client" ]; then
  echo "The client is not built yet: $client" >&2
  exit 1
fi
work=${KORVANT_RUN_FOLDER:-$build/run}
mkdir -p "$work"
touch "$work/.skip-update"

# The resource root: the link of older runs gives way to a folder.
if [ -L "$work/game" ]; then
  rm "$work/game"
fi
mkdir -p "$work/game/platforms/user"
for entry in "$root"/resources/*; do
  ln -sfn "$entry" "$work/game/$(basename "$entry")"
done

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT
trap 'stop_server; exit 143' TERM

if [ -n "${SERVER:-}" ]; then
  address=${SERVER%:*}
  port=${SERVER##*:}
  if [ "$address" = "$SERVER" ] || ! [[ "$address" =~ ^[A-Za-z0-9.-]+$ ]] || ! [[ "$port" =~ ^[0-9]+$ ]]; then
    echo "SERVER must be host:port, not $SERVER" >&2
    exit 2
  fi
else
  if [ ! -x "$sample_server" ]; then
    echo "The sample server is not built yet: $sample_server" >&2
    exit 1
  fi
  # It prints "listening 127.0.0.1:<port>" once it takes clients, then one
  # line per request it receives.
  log="$work/sample-server.log"
  : > "$log"
  "$sample_server" --resources "$root/resources" >> "$log" 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 200); do
    port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
    if [ -n "$port" ] || ! kill -0 "$server_pid" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "The sample server did not start; see $log" >&2
    exit 1
  fi
  address=127.0.0.1
  echo "Sample server on 127.0.0.1:$port (log: $log); log in as player1 with the password secret1."
fi

# The shipped configuration with the server's address and port.
sed -e "s|<Address Value=\"[^\"]*\"/>|<Address Value=\"$address\"/>|" \
    -e "s|<Port Value=\"[^\"]*\"/>|<Port Value=\"$port\"/>|" \
    "$root/resources/ClientConfig.xml" > "$work/game/platforms/user/ClientConfig.xml"

cd "$work"
status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$client" "$@" || status=$?
else
  "$client" "$@" || status=$?
fi
exit "$status"
