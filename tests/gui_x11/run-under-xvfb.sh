#!/usr/bin/env bash
# run-under-xvfb.sh TEST_PROGRAM [ARGUMENTS...]: runs a GUI test program on a private Xvfb
# display with the openbox window manager, so that window stacking is decided
# as on a desktop. Exits 77 (skipped) only when xvfb-run is missing; the
# window manager and xprop come with scripts/install-deps.sh.
set -uo pipefail
program=$1
shift
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed: skipped" >&2; exit 77; }
for tool in openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
# Qt's libraries are built without frame pointers: the fast unwinder stops at
# their first frame, so an allocation the D-Bus thread makes through Qt's core
# library would show no module the suppressions name. The slow unwinder
# follows the stack through them (about 10 s more for these tests).
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan-x11.supp:fast_unwind_on_malloc=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  QT_QPA_PLATFORM=xcb "$0" "$@"
  status=$?
  kill $wm 2>/dev/null
  exit $status' "$program" "$@"
