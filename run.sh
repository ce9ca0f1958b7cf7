#!/usr/bin/env bash
# Installs what is missing, builds Release and opens FILE (or a small sample
# stream the project generates) in the Velarin window. Without a display
# (neither DISPLAY nor WAYLAND_DISPLAY set), or with --cli, it prints the
# command-line report instead.
set -euo pipefail
cd "$(dirname "$0")"
cli=0
args=()
for a in "$@"; do
  if [ "$a" = "--cli" ]; then cli=1; else args+=("$a"); fi
done
./scripts/install-deps.sh
./scripts/build.sh release >&2
if [ ${#args[@]} -gt 0 ]; then
  file=${args[0]}
else
  file=$(./scripts/sample-stream.sh)
fi
if [ $cli -eq 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/release/velarin "$file"
fi
exec build/release/velarin-cli summary "$file"
