#!/usr/bin/env bash
# Configures (once) and builds one preset: scripts/build.sh linux|win64|win32 [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"; shift
if command -v ccache >/dev/null; then
  export BRINDLE_LAUNCHER=ccache
  # Share compiled objects between build folders of the same tree.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi
