#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Only packages that are missing are installed; run as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libfontconfig-dev libcairo2-dev libpng-dev liblitehtml-dev libpugixml-dev libmp3lame-dev libnotify-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libtweeny-dev
  libgumbo-dev fonts-comic-neue fonts-dejavu-core tzdata xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
