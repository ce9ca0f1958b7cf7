#!/usr/bin/env bash
# preview-screenshot.sh STREAM OUT.png [ROW] [BUILD]: starts the Velarin window
# (release build, or the build folder BUILD) under a private Xvfb display on
# STREAM with "Video Preview" switched on, selects list row ROW (default 3, the
# first slice of an x264 stream) with the keyboard, waits for the decoded
# picture and saves the window as OUT.png.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 STREAM OUT.png [ROW] [BUILD]" >&2; exit 2; }
stream=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$(dirname "$out")"
row=${3:-3}
cd "$(dirname "$0")/.."
build=${4:-build/release}
[ -x "$build/velarin" ] || ./scripts/build.sh release >&2

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
settings=$(mktemp -d)
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$settings"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A private settings folder with only the preview switched on.
mkdir -p "$settings/Torvane"
printf '[General]\nVideoPreviewShowing=1\n' >"$settings/Torvane/Carnoval.conf"
XDG_CONFIG_HOME=$settings "$build/velarin" "$stream" &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Velarin' | head -1)
xdotool windowmove "$window" 0 0
sleep 1
xdotool windowfocus --sync "$window" || true
for _ in $(seq "$row"); do xdotool key --window "$window" Down; done
sleep 3
import -window "$window" "$out"
echo "$out"
