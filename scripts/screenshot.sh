#!/usr/bin/env bash
# screenshot.sh STREAM OUT.png [ROW]: starts the Velarin window (release build)
# under a private Xvfb display on STREAM, selects list row ROW (default 3, the
# first slice of an x264 stream: SPS, PPS, SEI, IDR slice) with the keyboard so
# that the tree and the hex view show it, and saves the window as OUT.png.
# SCREEN=WIDTHxHEIGHT sets the size of the virtual screen (default 1400x800);
# the window opens as on a first start, fitted to that screen.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 STREAM OUT.png [ROW]" >&2; exit 2; }
stream=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$(dirname "$out")"
row=${3:-3}
cd "$(dirname "$0")/.."
[ -x build/release/velarin ] || ./scripts/build.sh release >&2

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${SCREEN:-1400x800}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A private settings folder: the screenshot shows the layout a first start
# gets, whatever this machine's own settings hold.
XDG_CONFIG_HOME=$(mktemp -d) build/release/velarin "$stream" &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Velarin' | head -1)
xdotool windowmove "$window" 0 0
sleep 1
xdotool windowfocus --sync "$window" || true
for _ in $(seq "$row"); do xdotool key --window "$window" Down; done
sleep 1
import -window "$window" "$out"
echo "$out"
