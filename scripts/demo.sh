#!/usr/bin/env bash
# The main job on the bundled demo. The engine is still being built: for now
# this builds every program and shows what the command-line program offers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh linux
cli=build/linux/programs/brindle-cli/brindle-cli
"$cli" --version
"$cli" --help
