#!/usr/bin/env bash
# Runs every test: the native suite through CTest, the 64-bit Windows suite
# under Wine, and a build of the 32-bit Windows programs (which must compile
# and link; 32-bit programs cannot run here).
set -euo pipefail
cd "$(dirname "$0")/.."

step() { printf '\n== %s\n' "$*"; }

step "native build and tests"
scripts/build.sh linux
ctest --preset linux -j2 --timeout 300

step "64-bit Windows build"
scripts/build.sh win64

step "64-bit Windows tests under Wine"
. scripts/wine-env.sh
cleanup() { "$WINESERVER" -k 2>/dev/null || true; [ -z "${BRINDLE_WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
# One persistent wineserver for all test programs; creating the prefix is
# the slow part and happens once.
"$WINESERVER" -p
"$WINE" wineboot --init >/dev/null 2>&1 || true
failed=0
while IFS= read -r exe; do
  echo "-- $(basename "$exe")"
  if ! "$WINE" "$exe" --gtest_brief=1; then
    echo "FAILED under Wine: $exe" >&2
    failed=1
  fi
done < <(find build/win64/tests -name '*_tests.exe' | sort)
[ $failed -eq 0 ] || exit 1

step "uninstallers across the native and the Windows build"
WINE="$WINE" WINESERVER="$WINESERVER" tests/e2e/cross_platform.sh build/linux build/win64

step "32-bit Windows programs"
scripts/build.sh win32

echo
echo "all tests passed"
