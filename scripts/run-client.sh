#!/usr/bin/env bash
# Starts the client on resources/, under Xvfb when there is no display,
# against the sample server it starts on a free loopback port; with
# SERVER=host:port it starts none and connects there. It stops the sample
# server when the client ends and ends with the client's exit code. Ended
# itself (Ctrl-C, TERM, HUP) it stops the client and the server first; its
# children also get TERM when it dies without a word (KILL), through their
# parent-death signal.
#
# The client runs in a working folder of the build ("run/", or
# KORVANT_RUN_FOLDER) that holds the marker ".skip-update" and "game/", its
# resource root: links to every entry of resources/, and the client
# configuration for the server in "game/platforms/user/ClientConfig.xml",
# which the client finds before resources/ClientConfig.xml. Its logs stay out
# of the source tree. One copy of the script at a time uses a run folder; a
# second one leaves it alone and says so.
set -euo pipefail
# Every file the script writes in the run folder is removed first and made
# anew (never overwritten): a link put in its place is not followed.
set -o noclobber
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
mkdir -p -- "$work"
cd -P -- "$work"
work=$PWD

# The lock is the run folder's own, held by the script alone, so that a
# second copy touches nothing: it would take the first one's files from
# under it. The programs it starts get no copy of its descriptor, which
# would hold the lock for as long as anything they start runs (a browser
# the game opens outlives the script).
exec {run_lock}<.
if ! flock -n "$run_lock"; then
  echo "The run folder $work is in use by another run-client.sh; end that one first, or give this one a folder of its own in KORVANT_RUN_FOLDER." >&2
  exit 1
fi

# Enters a folder below the current one, making it step by step: a link or
# a file in the place of one is removed, never followed; one swapped in
# meanwhile is refused.
enter() {
  local step
  local steps
  IFS=/ read -ra steps <<<"$1"
  for step in "${steps[@]}"; do
    if [ -L "$step" ] || { [ -e "$step" ] && [ ! -d "$step" ]; }; then
      rm -f -- "$step"
    fi
    if [ ! -d "$step" ]; then
      mkdir -- "$step"
    fi
    local here=$PWD
    cd -P -- "$step"
    if [ "$PWD" != "$here/$step" ]; then
      echo "$here/$step became a link to $PWD while the script made it; not written." >&2
      exit 1
    fi
  done
}

# Waits until the command holds, for at most the seconds given and only
# while the process runs; fails when it does not hold.
wait_for() {
  local pid=$1
  local end=$((SECONDS + $2))
  shift 2
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
      "$@"
      return
    fi
    sleep 0.05
  done
}
# How long a program the script starts may take to be ready; only one that
# never gets there waits it out.
ready_within=60

rm -f -- .skip-update
: >.skip-update

# The resource root. Each entry's link is replaced, never followed into.
(
  enter game
  for entry in "$root"/resources/*; do
    ln -sfT -- "$entry" "$(basename "$entry")"
  done
)

# Each child is started through setpriv, which gives it TERM when the
# script dies, however it dies.
child=(setpriv --pdeathsig TERM)
client_pid=
server_pid=
xvfb_pid=
xvfb_dir=
# The client first: the server then sees it leave.
stop_children() {
  for pid in "$client_pid" "$server_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  client_pid=
  server_pid=
  xvfb_pid=
  if [ -n "$xvfb_dir" ]; then
    rm -rf "$xvfb_dir"
  fi
}
trap stop_children EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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
  # line per request it receives. Its record is made here, before it
  # starts, so that it is there to read at once.
  log="$work/sample-server.log"
  rm -f -- sample-server.log
  exec 3>sample-server.log
  "${child[@]}" "$sample_server" --resources "$root/resources" >&3 2>&3 3>&- {run_lock}<&- &
  server_pid=$!
  exec 3>&-
  port=
  listening() {
    port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' sample-server.log)
    [ -n "$port" ]
  }
  if ! wait_for "$server_pid" "$ready_within" listening; then
    if kill -0 "$server_pid" 2>/dev/null; then
      echo "The sample server took no clients within $ready_within s; see $log" >&2
    else
      echo "The sample server ended before it took clients; see $log" >&2
    fi
    exit 1
  fi
  address=127.0.0.1
  echo "Sample server on 127.0.0.1:$port (log: $log); log in as player1 with the password secret1."
fi

# The shipped configuration with the server's address and port.
(
  enter game/platforms/user
  rm -f -- ClientConfig.xml
  sed -e "s|<Address Value=\"[^\"]*\"/>|<Address Value=\"$address\"/>|" \
      -e "s|<Port Value=\"[^\"]*\"/>|<Port Value=\"$port\"/>|" \
      "$root/resources/ClientConfig.xml" >ClientConfig.xml
)

# Without a display, an Xvfb of the script's own, started here rather than
# through xvfb-run so that it goes with the script: it picks a free display
# itself (-displayfd) and, as under xvfb-run, takes only clients that hold
# its cookie. The server reads its authority file when its first client
# comes, not at its start, and lets every local client in for good when
# that read fails: it gets the file, complete before it starts, as a
# descriptor of its own (4), which nothing done to the folder can take
# away, and never resets (which would drop the cookies read). It takes
# every cookie of its file whatever display the entry names; the client's
# own file, written once the display is known, names it.
if [ -z "${DISPLAY:-}" ]; then
  xvfb_dir=$(mktemp -d)
  cookie=$(mcookie)
  : >"$xvfb_dir/server"
  xauth -q -f "$xvfb_dir/server" add :0 . "$cookie"
  "${child[@]}" Xvfb -displayfd 3 -auth /proc/self/fd/4 -noreset -screen 0 1280x1024x24 -nolisten tcp \
    3>"$xvfb_dir/display" 4<"$xvfb_dir/server" 2>"$xvfb_dir/log" {run_lock}<&- &
  xvfb_pid=$!
  # Quiet (-s) while the file is not there yet: the Xvfb's own redirection,
  # in the background, makes it.
  if ! wait_for "$xvfb_pid" "$ready_within" grep -qs '^[0-9][0-9]*$' "$xvfb_dir/display"; then
    echo "Xvfb did not start:" >&2
    cat "$xvfb_dir/log" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$xvfb_dir/display")"
  : >"$xvfb_dir/client"
  xauth -q -f "$xvfb_dir/client" add "$DISPLAY" . "$cookie"
  export XAUTHORITY="$xvfb_dir/client"
fi

# In the background, so that a signal to the script is handled at once
# rather than when the client ends.
"${child[@]}" "$client" "$@" {run_lock}<&- &
client_pid=$!
status=0
wait "$client_pid" || status=$?
client_pid=
exit "$status"
