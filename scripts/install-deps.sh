#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Does nothing when every package is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libcurl4-openssl-dev
  libopenal-dev libmpg123-dev libvorbis-dev libogg-dev
  libglfw3-dev libglew-dev libx11-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  libtinyxml2-dev libminizip-dev rapidjson-dev libxxhash-dev libenet-dev uthash-dev
  libssl-dev openssl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool
)
# `install-deps.sh fuzz`: what `make fuzz` needs besides, clang and libFuzzer.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
