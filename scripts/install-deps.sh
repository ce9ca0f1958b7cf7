#!/usr/bin/env bash
# Installs, idempotently, every Debian package the project builds, tests and runs with.
# Packages already present are left alone, so a second run does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang llvm libclang-rt-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqcustomplot-dev libgl-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libcairo2-dev libpango1.0-dev libpng-dev
  ffmpeg x264
  xvfb xauth imagemagick xdotool x11-utils openbox fonts-dejavu-core
  poppler-utils qpdf libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
