#!/usr/bin/env bash
# One full installation through the installer's window, the way a player
# does it: the 64-bit Windows brindle.exe under Wine on a private virtual X
# screen, driven by real X pointer clicks.
#
#   1. a package (two files, one screenshot, a settings edit) is made from
#      brindle.exe and saved inside the prefix's drive C:, next to a game
#      folder made with brindle-fixture; the language is preset where the
#      program keeps it (HKCU\Tessaly), as an earlier run leaves it, so
#      the first-start picker does not ask;
#   2. the window is found, the game folder is typed into its folder box,
#      "Install" is clicked, and once the run has written the uninstaller
#      and registered the mod, the screen is captured;
#   3. the window's area of the capture is compared with the headless
#      rendering of the same page of the same package and game folder
#      (brindle-walkthrough): at most 2% of the pixels may differ by more
#      than 4 levels, in the whole window and in its left panel. The panel
#      must NOT match the other pages: the comparison can tell pages apart;
#   4. "Finish" closes the window; the mod's files, the edited setting, the
#      uninstaller, the registration and the Start-menu shortcut are
#      checked;
#   5. the uninstaller is run the same way (window, click, finish page,
#      click) and the game folder must be as it was before.
#
# Usage: tests/e2e/window_wine.sh NATIVE_BUILD WIN64_BUILD
# Skips (exit 0, with a message) when Wine or Xvfb is missing. Every wait is
# bounded; Wine and the X server are ended on exit. KEEP=1 keeps the work
# folder (pictures, logs) for a look afterwards.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "${1:?usage: window_wine.sh NATIVE_BUILD WIN64_BUILD}" && pwd)
windows=$(cd "${2:?usage: window_wine.sh NATIVE_BUILD WIN64_BUILD}" && pwd)

say() { printf '   %s\n' "$*"; }
skip() { echo "window under Wine: skipped: $*"; exit 0; }

command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (scripts/setup.sh installs it)"
command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ] || command -v wine >/dev/null 2>&1 ||
  skip "Wine is not installed (scripts/setup.sh installs it)"
for tool in xdotool xwd python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window_wine: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
# The system's Python when there is one: a version manager's shim takes
# seconds to start.
python=$(command -v /usr/bin/python3 || command -v python3)

pack="$native/tools/brindle-pack/brindle-pack"
fixture="$native/tools/brindle-fixture/brindle-fixture"
walkthrough="$native/tools/brindle-walkthrough/brindle-walkthrough"
compare="$native/tools/brindle-gallery/brindle-png-compare"
stub="$windows/programs/brindle/brindle.exe"
pictures="$root/tests/e2e/window_wine_pictures.py"
for program in "$pack" "$fixture" "$walkthrough" "$compare" "$stub"; do
  [ -f "$program" ] || { echo "window_wine: missing $program" >&2; exit 1; }
done

# A private prefix and wineserver, whatever the caller uses.
unset BRINDLE_WINEPREFIX
. "$root/scripts/wine-env.sh"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH
work=$(mktemp -d /tmp/brindle-window-wine.XXXXXX)
xvfb_pid=""
installer_pid=""
cleanup() {
  [ -n "$installer_pid" ] && kill "$installer_pid" 2>/dev/null || true
  "$WINESERVER" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  if [ "${KEEP:-0}" = 1 ]; then echo "   work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# wait_for SECONDS WHAT COMMAND...: runs COMMAND every half second until it
# succeeds; gives up (returns 1) after SECONDS.
wait_for() {
  local seconds="$1" what="$2"; shift 2
  local tries=$((seconds * 2))
  while [ $tries -gt 0 ]; do
    "$@" && return 0
    sleep 0.5
    tries=$((tries - 1))
  done
  echo "   gave up after ${seconds}s waiting for $what" >&2
  return 1
}

echo "-- a virtual X screen and a Wine prefix"
# The first free display number from 90 on: a lock file or socket marks one
# in use. -br: a black root window, the colour a screen without a
# compositor shows where a layered window is transparent.
display=""
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "window_wine: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -br > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
wait_for 20 "the X server on $display" xdotool getdisplaygeometry >/dev/null 2>&1 ||
  { cat "$work/xvfb.log" >&2; exit 1; }
"$WINESERVER" -p
timeout 120 "$WINE" wineboot --init >/dev/null 2>&1 || true
say "X screen $display ($(xdotool getdisplaygeometry)), prefix $WINEPREFIX"

# A Linux path inside the prefix's drive C: as the program sees it.
cpath() { local p="${1#"$WINEPREFIX/drive_c"}"; printf 'C:%s' "${p//\//\\}"; }
# The key of a game folder in the registry: the MD5 digest of its text
# (UTF-16LE, with the trailing separator) in upper-case hexadecimal.
folder_hash() { printf '%s\\' "$1" | iconv -f UTF-8 -t UTF-16LE | md5sum | cut -c1-32 | tr a-f A-F; }
settings_key='HKLM\SOFTWARE\Tessaly\GTA San Andreas'

echo "-- a game folder and a package"
game="$WINEPREFIX/drive_c/Games/San Andreas"
"$fixture" "$game" >/dev/null
cp -a "$game" "$work/game.before"
mkdir -p "$work/mod" "$WINEPREFIX/drive_c/Downloads"
printf 'Street lamps that glow at night.\r\n' > "$work/mod/readme.txt"
printf 'lamp 1 255 200 120\r\nlamp 2 255 180 90\r\n' > "$work/mod/lamps.dat"
"$python" "$pictures" shot "$work/mod/shot.png"
cat > "$work/mod.json" <<'EOF'
{"description": {"name": "Night Lights", "type": 3, "mod_id": 4242, "game_id": 2,
                 "description": "Street lamps that glow at night, and a faster Buffalo."},
 "screenshots": {"files": ["mod/shot.png"]},
 "records": [
  {"id": "N1", "files": [{"source": "mod/readme.txt", "target": "Night Lights\\readme.txt"},
                         {"source": "mod/lamps.dat", "target": "data\\lamps.dat"}]},
  {"id": "N6", "settings": [{"file": "data\\handling.cfg", "key": "BUFFALO", "value": "1500.0 9000.0 2.0"}]}
 ]}
EOF
package_name="night lights.exe"
package="$WINEPREFIX/drive_c/Downloads/$package_name"
"$pack" "$work/mod.json" --stub "$stub" -o "$package" >/dev/null
# What a player's earlier run leaves: the language, so that no picker
# asks for it. The game folder is typed into the window below.
"$WINE" reg add 'HKCU\Tessaly' /v Language /d EN /f >/dev/null 2>&1
say "game $(cpath "$game"), package $(cpath "$package")"

echo "-- the headless rendering of the same package and game"
"$walkthrough" --game "$(cpath "$game")\\" --game-files "$work/game.before" --installer-name "$package_name" \
  "$work/headless" "$package" > "$work/walkthrough.log" 2>&1 ||
  { cat "$work/walkthrough.log" >&2; exit 1; }
for page in install-1-selection-en install-2-progress install-3-finish uninstall-3-finish; do
  [ -f "$work/headless/$page.png" ] || { echo "window_wine: the walk-through made no $page.png" >&2; exit 1; }
done

# The installer's window: the largest visible X window named after the
# window's caption (the mod's name, or the program's name "Brindle" where
# the window back end keeps that), so that a viewer or a picker of the
# same name is not taken for it; and its place on the screen.
window_id=""
find_window() {
  local id shape area best=0
  window_id=""
  for id in $(xdotool search --onlyvisible --name "^($1|Brindle)\$" 2>/dev/null); do
    shape=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    area=$(( $(sed -n 's/^WIDTH=//p' <<< "$shape") * $(sed -n 's/^HEIGHT=//p' <<< "$shape") ))
    if [ "$area" -gt "$best" ]; then best=$area; window_id=$id; fi
  done
  [ -n "$window_id" ]
}
WINDOW_X=0; WINDOW_Y=0; WIDTH=0; HEIGHT=0
window_geometry() {
  local shape
  shape=$(xdotool getwindowgeometry --shell "$window_id") || return 1
  WINDOW_X=$(sed -n 's/^X=//p' <<< "$shape"); WINDOW_Y=$(sed -n 's/^Y=//p' <<< "$shape")
  WIDTH=$(sed -n 's/^WIDTH=//p' <<< "$shape"); HEIGHT=$(sed -n 's/^HEIGHT=//p' <<< "$shape")
}
# click X Y: a left click at a point of the window (client coordinates).
# The pointer moves there first and rests, as a hand's would (the button
# sees it enter), and leaves afterwards, so that no hover or hint is left
# on the pictures. (mousemove --sync would hang on a pointer already there.)
click() {
  window_geometry
  xdotool mousemove $((WINDOW_X + $1)) $((WINDOW_Y + $2))
  sleep 0.3
  xdotool click 1
  sleep 0.3
  pointer_away
}
# The pointer on a corner of the screen the window does not cover.
pointer_away() {
  local size
  read -r -a size < <(xdotool getdisplaygeometry)
  if [ "$WINDOW_X" -gt 0 ] || [ "$WINDOW_Y" -gt 0 ]; then
    xdotool mousemove 0 0
  else
    xdotool mousemove $((size[0] - 1)) $((size[1] - 1))
  fi
}
# The main button ("Install", "Finish"): its design place is 172,527,
# 67 x 28; the click goes to its middle.
click_main_button() { click 205 541; }
# A capture of the whole screen as PNG.
capture() {
  xwd -root -silent -out "$work/screen.xwd"
  "$python" "$pictures" png "$work/screen.xwd" "$1"
}
# The window's picture settled: two screen dumps half a second apart are
# equal (the fade, the log's typing and the strip have come to rest).
window_settled() {
  xwd -root -silent -out "$work/settle-a.xwd"
  sleep 0.5
  xwd -root -silent -out "$work/settle-b.xwd"
  cmp -s "$work/settle-a.xwd" "$work/settle-b.xwd"
}
# The left panel of the window (page title, log, status and finish text),
# where the pages differ. Within the whole window the parts all pages share
# dilute a page's own part below the tolerance (the finish page "matches"
# the progress page there), so the panel is compared on its own as well.
panel="24,182,376,340"
# matches NAME SCREEN HEADLESS: the window's area of the screen capture
# matches the headless picture, whole and in the panel.
matches() {
  local name="$1" screen="$2" headless="$work/headless/$3.png"
  window_geometry
  echo "-- $name: screen against headless, the whole window and its panel"
  "$compare" --opaque --at "$WINDOW_X,$WINDOW_Y" "$screen" "$headless" 4 2 &&
    "$compare" --opaque --at "$WINDOW_X,$WINDOW_Y" --area "$panel" "$screen" "$headless" 4 2 ||
    fail "$name on the screen does not match its headless rendering ($3)"
}
# differs NAME SCREEN HEADLESS: the panel must NOT match another page's
# rendering: the comparison can tell pages apart.
differs() {
  local name="$1" screen="$2" headless="$work/headless/$3.png"
  echo "-- $name against $3 (must differ)"
  if "$compare" --opaque --at "$WINDOW_X,$WINDOW_Y" --area "$panel" "$screen" "$headless" 4 2; then
    fail "the comparison did not tell $name from $3"
  fi
}

echo "-- the installation through the window"
timeout 150 "$WINE" "$(cpath "$package")" > "$work/install.out" 2> "$work/install.err" &
installer_pid=$!
wait_for 40 "the installer's window" find_window "Night Lights" || { cat "$work/install.err" >&2; exit 1; }
window_geometry
say "window $window_id: ${WIDTH}x$HEIGHT at $WINDOW_X,$WINDOW_Y"
[ "$WIDTH" -eq 1095 ] && [ "$HEIGHT" -eq 601 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1095x601"
pointer_away
wait_for 15 "the window to fade in" window_settled || true
# The folder box (edtPath, 89, 491, 163 x 16): a click puts the caret in
# it, Home and Shift+End select what it holds, Delete clears it, and the
# game folder is typed key by key.
say "typing the game folder into the folder box"
click 170 499
# Without a window manager nobody gives the window the keyboard focus.
xdotool windowfocus --sync "$window_id"
xdotool key Home shift+End Delete
xdotool type --delay 30 "$(cpath "$game")\\"
sleep 0.5
capture "$work/selection-screen.png"
say "clicking \"Install\""
click_main_button
uninstaller="$game/Tessaly/Uninstall $package_name"
record_key="$settings_key\\$(folder_hash "$(cpath "$game")")"
registered() { "$WINE" reg query "$record_key\\4242" /reg:32 >/dev/null 2>&1; }
if wait_for 60 "the uninstaller and the registration" bash -c "[ -f \"\$1\" ]" _ "$uninstaller" &&
   wait_for 20 "the registration" registered; then
  wait_for 15 "the finish page to come to rest" window_settled || true
  capture "$work/finish-screen.png"
  matches "the finish page" "$work/finish-screen.png" install-3-finish
  for other in install-1-selection-en install-2-progress uninstall-3-finish; do
    differs "the finish page" "$work/finish-screen.png" "$other"
  done
  say "clicking \"Finish\""
  click_main_button
  wait_for 20 "the installer to end" bash -c "! kill -0 $installer_pid 2>/dev/null" || fail "the installer did not end after \"Finish\""
else
  fail "the installation did not finish"
  capture "$work/stuck-screen.png" || true
  sed 's/^/      /' "$work/install.err" >&2
fi
installer_pid=""

echo "-- the game folder, the registration and the shortcut"
cmp -s "$work/mod/readme.txt" "$game/Night Lights/readme.txt" || fail "Night Lights\\readme.txt was not installed"
cmp -s "$work/mod/lamps.dat" "$game/data/lamps.dat" || fail "data\\lamps.dat was not installed"
grep -Eq '^BUFFALO +1500\.0 9000\.0 2\.0' "$game/data/handling.cfg" || fail "the BUFFALO setting was not changed"
[ -f "$uninstaller" ] || fail "no uninstaller $uninstaller"
if "$WINE" reg query "$record_key\\4242" /reg:32 > "$work/record.txt" 2>&1; then
  tr -d '\r' < "$work/record.txt" | grep -Eq '^ +name +REG_SZ +Night Lights$' || fail "the record does not name the mod"
else
  fail "the mod is not registered under $record_key"
fi
# "Finish" saves the typed folder as the automatic installation's folder.
saved=$("$WINE" reg query "$settings_key" /v AutoPath /reg:32 2>/dev/null | tr -d '\r' || true)
grep -Fq "$(cpath "$game")\\" <<< "$saved" || fail "the typed game folder was not saved as AutoPath"
links=$(find "$WINEPREFIX/drive_c" -name "Uninstall night lights.lnk" 2>/dev/null | head -n 1)
[ -n "$links" ] || fail "no Start-menu shortcut to the uninstaller"

echo "-- the uninstallation through the window"
if [ -f "$uninstaller" ]; then
  timeout 120 "$WINE" "$(cpath "$uninstaller")" > "$work/uninstall.out" 2> "$work/uninstall.err" &
  installer_pid=$!
  if wait_for 40 "the uninstaller's window" find_window "Night Lights"; then
    wait_for 15 "the window to fade in" window_settled || true
    say "clicking the main button"
    click_main_button
    if wait_for 60 "the mod's files to go" bash -c "[ ! -e \"\$1\" ]" _ "$game/data/lamps.dat" &&
       wait_for 20 "the finish page to come to rest" window_settled; then
      capture "$work/uninstall-finish-screen.png"
      matches "the uninstaller's finish page" "$work/uninstall-finish-screen.png" uninstall-3-finish
      differs "the uninstaller's finish page" "$work/uninstall-finish-screen.png" install-3-finish
      click_main_button
      wait_for 20 "the uninstaller to end" bash -c "! kill -0 $installer_pid 2>/dev/null" ||
        fail "the uninstaller did not end after \"Finish\""
    else
      fail "the uninstallation did not finish"
      sed 's/^/      /' "$work/uninstall.err" >&2
    fi
  else
    fail "the uninstaller's window did not show"
  fi
  installer_pid=""
  # The archive keeps the installer's mark; the Tessaly folder is the
  # uninstaller's own (it removes itself once it has ended).
  if ! diff -r -x Tessaly -x gta3.img "$work/game.before" "$game" > "$work/uninstall.diff" 2>&1; then
    fail "after the uninstallation the game folder differs from before the installation"
    sed 's/^/      /' "$work/uninstall.diff" >&2
  fi
  if "$WINE" reg query "$record_key\\4242" /reg:32 >/dev/null 2>&1; then fail "the mod is still registered"; fi
fi

[ $failed -eq 0 ] || exit 1
echo "window under Wine: all passed"
