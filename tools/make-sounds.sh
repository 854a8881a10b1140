#!/usr/bin/env bash
# Makes the world's sample sounds in resources/sounds/ogg (the Sounds list
# of resources/worlds/Resources.xml). Needs sox and vorbis-tools
# (apt-get install sox vorbis-tools); the results are committed, so the
# build and the tests do not need these tools.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/resources/sounds/ogg"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Mono, 22.05 kHz, lowest Vorbis quality: a few kilobytes each.
make() {
    local name=$1
    shift
    # -R and a fixed serial make the same bytes on every run.
    sox -R -n -r 22050 -c 1 -b 16 "$tmp/$name.wav" "$@"
    oggenc --quiet --serial 1 -q 0 -o "$out/$name.ogg" "$tmp/$name.wav"
}

# A shot: a short burst of noise that falls away.
make shot synth 0.15 whitenoise fade q 0.005 0.15 0.12 vol 0.6
# An explosion: low brown noise with a long tail.
make explosion synth 0.8 brownnoise fade q 0.01 0.8 0.7 lowpass 600 vol 0.9
# A step: a dull knock.
make step synth 0.08 sine 90 fade q 0.002 0.08 0.06 vol 0.7
# A pickup: a rising chirp.
make pickup synth 0.2 sine 600-1200 fade q 0.01 0.2 0.05 vol 0.5
