#!/usr/bin/env bash
# build.sh release|test|tsan|fuzz|bench: configures and builds one build tree under build/.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=$(nproc)
case "$kind" in
  release) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF >/dev/null ;;
  test) cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_SANITIZE=ON >/dev/null ;;
  tsan) cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELARIN_TSAN=ON >/dev/null ;;
  bench) cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_TESTS=OFF -DVELARIN_BENCH=ON >/dev/null ;;
  fuzz) CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELARIN_TESTS=OFF \
          -DVELARIN_FUZZ=ON -DVELARIN_SANITIZE=ON -DVELARIN_GUI=OFF >/dev/null ;;
  *) echo "usage: $0 release|test|tsan|fuzz|bench" >&2; exit 2 ;;
esac
# Qt's moc output can go stale when headers with Q_OBJECT appear in an existing
# tree; one clean regeneration of it fixes such a build.
cmake --build "build/$kind" -j "$jobs" || {
  rm -rf "build/$kind"/*_autogen
  cmake --build "build/$kind" -j "$jobs"
}
