#!/usr/bin/env bash
# Runs every test: the native suite through CTest, the 64-bit Windows suite
# under Wine, and a build of the 32-bit Windows programs (which must compile
# and link; 32-bit programs cannot run here).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's time is printed at its end, and all of them once more at the
# end of the run (or where it stopped).
step_name=""
step_started=$SECONDS
run_started=$SECONDS
timings=""
end_step() {
  [ -n "$step_name" ] || return 0
  local took=$((SECONDS - step_started))
  printf -- '-- %s: %d min %02d s\n' "$step_name" $((took / 60)) $((took % 60))
  timings+=$(printf '%5d s  %s' "$took" "$step_name")$'\n'
  step_name=""
}
step() {
  end_step
  step_name="$*"
  step_started=$SECONDS
  printf '\n== %s\n' "$*"
}
# Work to do when the run ends, however it ends: the step times last.
exit_hooks=()
on_exit() {
  local status=$? hook
  for hook in "${exit_hooks[@]}"; do $hook || true; done
  end_step
  printf '\nstep times (whole run %d min %02d s):\n%s' $(((SECONDS - run_started) / 60)) $(((SECONDS - run_started) % 60)) "$timings"
  exit $status
}
trap on_exit EXIT

step "native build and tests"
scripts/build.sh linux
ctest --preset linux -j2 --timeout 300

step "the demo (the README's first command)"
# The same script a newcomer runs first; it reuses the native tree above
# and builds the 32-bit stub, so it cannot break unseen.
scripts/demo.sh

step "64-bit Windows build"
scripts/build.sh win64

step "64-bit Windows tests under Wine"
. scripts/wine-env.sh
cleanup() { "$WINESERVER" -k 2>/dev/null || true; [ -z "${BRINDLE_WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"; }
exit_hooks+=(cleanup)
# One persistent wineserver for all test programs; creating the prefix is
# the slow part and happens once.
"$WINESERVER" -p
"$WINE" wineboot --init >/dev/null 2>&1 || true
# Without an X display, Wine's null display driver still lets programs make
# (hidden) windows: the hand-off's message windows need them. The server is
# restarted so the desktop comes up with that driver.
if [ -z "${DISPLAY:-}" ]; then
  "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || true
  "$WINESERVER" -k 2>/dev/null || true; "$WINESERVER" -w 2>/dev/null || true; "$WINESERVER" -p
fi
failed=0
while IFS= read -r exe; do
  echo "-- $(basename "$exe")"
  if ! "$WINE" "$exe" --gtest_brief=1; then
    echo "FAILED under Wine: $exe" >&2
    failed=1
  fi
done < <(find build/win64/tests -name '*_tests.exe' | sort)
[ $failed -eq 0 ] || exit 1

step "the mod manager's hand-off under Wine"
# The Windows stand-in drives packages made from the 64-bit brindle.exe,
# on the prefix and wineserver above (the null driver still chosen).
WINE="$WINE" WINESERVER="$WINESERVER" tests/e2e/handoff_wine.sh build/linux build/win64

step "games in a Wine prefix: the prefix's registry through wine reg"
# The native programs against the prefix made above: the registry contract
# through Wine's reg tool, and an installation into a game folder inside the
# prefix that must land in the prefix's registry. Wine's loader folder goes
# on PATH, where the programs look for wine.
PATH="$PATH:$(dirname "$WINE")" BRINDLE_TEST_WINEPREFIX="$WINEPREFIX" \
  build/linux/tests/platform/registry_tests --gtest_filter='*/Wine' --gtest_brief=1
PATH="$PATH:$(dirname "$WINE")" BRINDLE_TEST_WINEPREFIX="$WINEPREFIX" \
  build/linux/tests/e2e/e2e_tests --gtest_filter='WinePrefixInstall.*' --gtest_brief=1

step "Win32 window back end on a virtual display (Wine under Xvfb)"
# The layered window is shown on a virtual X screen: the back end's tests
# run there, and the gallery's capture of the screen must match its
# headless rendering of the same page (at most 2% of the pixels may differ
# by more than 4 levels in a channel). Wine's X driver instead of the null
# one for this step; the driver is chosen when Wine's desktop starts, so
# the shared wineserver is restarted around the switch.
wine_restart() { "$WINESERVER" -k 2>/dev/null || true; "$WINESERVER" -w 2>/dev/null || true; }
wine_restart
"$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1 || true
wine_restart
gallery_shots=$(mktemp -d /tmp/brindle-gallery.XXXXXX)
if ! xvfb-run -a -s "-screen 0 1280x1024x24" env WINE="$WINE" SHOTS="$gallery_shots" bash -c '
    set -e
    "$WINE" build/win64/tests/gui/gui_win32_tests.exe --gtest_brief=1
    for page in 0 1; do
      "$WINE" build/win64/tools/brindle-gallery/brindle-gallery.exe --page $page --screenshot "$SHOTS/screen$page.png"
      "$WINE" build/win64/tools/brindle-gallery/brindle-gallery.exe --page $page --png "$SHOTS/headless$page.png"
    done'; then
  echo "FAILED: the Win32 window back end under Xvfb" >&2
  exit 1
fi
wine_restart
for page in 0 1; do
  echo "-- gallery page $page: screen against headless"
  build/linux/tools/brindle-gallery/brindle-png-compare "$gallery_shots/screen$page.png" "$gallery_shots/headless$page.png" 4 2
done
rm -rf "$gallery_shots"
if [ -z "${DISPLAY:-}" ]; then
  "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || true
  wine_restart
fi
"$WINESERVER" -p

step "a full installation through the window under Wine (Xvfb, X clicks, screen against headless)"
# brindle.exe's window on its own virtual X screen, prefix and wineserver:
# "Install" and "Finish" clicked through X, the finish page's capture
# compared with brindle-walkthrough's rendering of the same package and
# folder, then the uninstaller the same way. Skips without Wine or Xvfb.
tests/e2e/window_wine.sh build/linux build/win64

step "uninstallers across the native and the Windows build"
WINE="$WINE" WINESERVER="$WINESERVER" tests/e2e/cross_platform.sh build/linux build/win64

step "32-bit Windows programs"
scripts/build.sh win32

step "a plain Release build, installed into a temporary prefix; the demo packed with the installed tools; the .tar.gz, .deb and .zip"
# The way packagers and users build (no preset, -O3, its warnings fail the
# step) and what `cmake --install` and `cpack` make of it.
tests/e2e/install_tree.sh build/plain build/win32

step "sanitizer build (clang, AddressSanitizer + UndefinedBehaviorSanitizer): tests and fuzzers"
# One clang tree for both: the native suite under the sanitizers, then
# every fuzz harness for 20 seconds over its corpus. New inputs go to a
# scratch folder; a crash, leak or sanitizer report fails the step and
# leaves the input in build/sanitize/fuzz-artifacts/.
scripts/build.sh sanitize
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:print_stacktrace=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --preset sanitize -j2 --timeout 600
artifacts=build/sanitize/fuzz-artifacts
rm -rf "$artifacts" && mkdir -p "$artifacts"
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  scratch=$(mktemp -d)
  echo "-- fuzz_$name"
  if ! build/sanitize/fuzz/fuzz_"$name" "$scratch" "$corpus" -max_total_time=20 -timeout=30 \
       -artifact_prefix="$artifacts/$name-" -print_final_stats=0 2>"$artifacts/$name.log"; then
    tail -n 60 "$artifacts/$name.log" >&2
    echo "FAILED: fuzz_$name (input kept in $artifacts)" >&2
    rm -rf "$scratch"
    exit 1
  fi
  grep -E '^(Done|#[0-9]+ +DONE)' "$artifacts/$name.log" | tail -n 1 || true
  rm -rf "$scratch"
done

echo
echo "all tests passed"
