#!/usr/bin/env bash
# The mod manager's hand-off under Wine, whole: the Windows stand-in plays
# the mod manager, starts a package made from the 64-bit Windows brindle.exe
# hidden with the hand-off keys, orders the run when it hears "ready" and
# prints the result the installer reports.
#
#   1. a package that installs: "result: 40513", exit 0, the mod's files and
#      the uninstaller in the game folder, the mod recorded in the 32-bit
#      registry view under the folder's key, no Start-menu shortcut;
#   2. its uninstaller, handed off the same way: 40513, the mod's files
#      gone, the changed ones restored and the mod's record removed;
#   3. a package whose run fails part-way: "result: 40000", exit 1, the
#      game folder byte for byte as it began, nothing recorded;
#   4. two installers for one game folder: the one that does not get the
#      folder's lock answers 40000 at once;
#   5. an installer asked to close (WM_CLOSE) instead of told to start:
#      40000, the installer ends, the game folder untouched;
#   6. a game folder deeper than 260 characters: installed and uninstalled
#      as any other.
#
# Usage: tests/e2e/handoff_wine.sh NATIVE_BUILD WIN64_BUILD
# Runs under the wineserver of the caller when WINE and WINEPREFIX are set
# (scripts/test.sh), otherwise starts its own.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "${1:?usage: handoff_wine.sh NATIVE_BUILD WIN64_BUILD}" && pwd)
windows=$(cd "${2:?usage: handoff_wine.sh NATIVE_BUILD WIN64_BUILD}" && pwd)

pack="$native/tools/brindle-pack/brindle-pack"
fixture="$native/tools/brindle-fixture/brindle-fixture"
standin="$windows/tools/brindle-manager-standin/brindle-manager-standin.exe"
# On Windows the package is the program's own file: packages are made from
# the 64-bit program, as the 32-bit one cannot run here.
stub="$windows/programs/brindle/brindle.exe"
for program in "$pack" "$fixture" "$standin" "$stub"; do
  [ -f "$program" ] || { echo "handoff_wine: missing $program" >&2; exit 1; }
done

own_server=0
if [ -z "${WINE:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  . "$root/scripts/wine-env.sh"
  own_server=1
fi
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

work=$(mktemp -d /tmp/brindle-handoff.XXXXXX)
# Installers this script left running (Windows process ids).
holders=()
# True while a process started from the scratch folder still runs.
scratch_busy() {
  local f
  for f in /proc/[0-9]*/cmdline; do
    grep -aqF "${work//\//\\}" "$f" 2>/dev/null && return 0
  done
  return 1
}
end_holders() {
  local id
  for id in "${holders[@]}"; do
    # taskkill has been seen to report success and leave the process: a
    # second try once it has had time to end.
    for _ in 1 2; do
      "$WINE" taskkill /f /pid "$id" >/dev/null 2>&1 || break
      sleep 1
      scratch_busy || break
    done
  done
  holders=()
}
cleanup() {
  end_holders
  rm -rf "$work"
  if [ $own_server -eq 1 ]; then
    "$WINESERVER" -k 2>/dev/null || true
    [ -z "${BRINDLE_WINEPREFIX:-}" ] && rm -rf "$WINEPREFIX"
  fi
}
trap cleanup EXIT
if [ $own_server -eq 1 ]; then
  "$WINESERVER" -p
  "$WINE" wineboot --init >/dev/null 2>&1 || true
  # The hand-off's message windows need a display driver; without X the
  # null one serves. It is chosen when Wine's desktop starts.
  if [ -z "${DISPLAY:-}" ]; then
    "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || true
    "$WINESERVER" -k 2>/dev/null || true; "$WINESERVER" -w 2>/dev/null || true; "$WINESERVER" -p
  fi
fi

# A Linux folder as Wine's Z: drive shows it.
wpath() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }
# The key of a game folder in the registry: the MD5 digest of its text
# (UTF-16LE, with the trailing separator) in upper-case hexadecimal.
folder_hash() { printf '%s\\' "$1" | iconv -f UTF-8 -t UTF-16LE | md5sum | cut -c1-32 | tr a-f A-F; }
mods_key='HKLM\SOFTWARE\Tessaly\GTA San Andreas'

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# The stand-in's output, with the installer's (it inherits the stand-in's
# standard streams), for a step that went wrong.
show_output() {
  local log="$1"
  echo "    stand-in and installer, standard output:" >&2
  sed 's/^/      /' "$log.out" >&2
  echo "    stand-in and installer, standard error:" >&2
  sed 's/^/      /' "$log.err" >&2
}

# run_standin LOG PACKAGE GAME WINDOW TIMEOUT [STAND-IN OPTIONS...]: the
# exit code in $code.
run_standin() {
  local log="$1" package="$2" game="$3" window="$4" seconds="$5"
  shift 5
  code=0
  timeout $((seconds + 60)) "$WINE" "$standin" --installer "$(wpath "$package")" --game "$(wpath "$game")" \
    --window "$window" --timeout "$seconds" "$@" > "$log.out" 2> "$log.err" || code=$?
}

expect_result() {
  local name="$1" log="$2" want_code="$3" want_line="$4"
  if [ "$code" -ne "$want_code" ] || ! grep -q "^$want_line" "$log.out"; then
    fail "$name: expected '$want_line' and exit $want_code, the stand-in exited $code"
    show_output "$log"
    return 1
  fi
}

same_file() {
  local name="$1" want="$2" got="$3"
  cmp -s "$want" "$got" || fail "$name: $got does not hold ${want##*/} of the mod"
}

mkdir -p "$work/mod" "$work/downloads" "$work/games"
printf 'Read me first.\r\n' > "$work/mod/readme.txt"
printf '; handling\r\nINFERNUS 1500.0\r\n' > "$work/mod/handling.cfg"
files='{"source": "mod/readme.txt", "target": "Hand-off\\readme.txt"},
       {"source": "mod/handling.cfg", "target": "data\\handling.cfg"}'
cat > "$work/good.json" <<EOF
{"description": {"name": "Hand-off mod", "game_id": 2, "mod_id": 31337},
 "records": [{"id": "N1", "files": [$files]}]}
EOF
# No install action claims N99: the run stops there, after the files were
# copied, and rolls back.
cat > "$work/broken.json" <<EOF
{"description": {"name": "Broken hand-off mod", "game_id": 2, "mod_id": 31338},
 "records": [{"id": "N1", "files": [$files]}, {"id": "N99", "raw_hex": "00000000"}]}
EOF
good="$work/downloads/hand-off mod.exe"
broken="$work/downloads/broken hand-off mod.exe"
"$pack" "$work/good.json" --stub "$stub" -o "$good" >/dev/null
"$pack" "$work/broken.json" --stub "$stub" -o "$broken" >/dev/null

# Each case has its own window names: a stand-in left over from another
# run cannot answer for this one.
window="Brindle hand-off $$"

echo "-- a package that installs"
game="$work/games/San Andreas (копия)"
"$fixture" "$game" >/dev/null
cp -a "$game" "$work/games/installed game.before"
# Named with its trailing separator: quoted on the installer's command
# line, it must still arrive as one argument naming the same folder.
run_standin "$work/good" "$good" "$game/" "$window ok" 60
installed=0
if expect_result "install" "$work/good" 0 "result: 40513"; then
  same_file "install" "$work/mod/readme.txt" "$game/Hand-off/readme.txt"
  same_file "install" "$work/mod/handling.cfg" "$game/data/handling.cfg"
  [ -f "$game/Tessaly/Uninstall hand-off mod.exe" ] || fail "install: no uninstaller in the game's Tessaly folder"
  # The mod manager is a 32-bit program: the record goes to the 32-bit
  # view (Wow6432Node for a 64-bit program), never the 64-bit one.
  key="$mods_key\\$(folder_hash "$(wpath "$game")")"
  if "$WINE" reg query "$key" /s /reg:32 > "$work/registry.txt" 2>&1; then
    tr -d '\r' < "$work/registry.txt" > "$work/registry.lines"
    for value in 'GameName +REG_SZ +GTA San Andreas' 'ID +REG_SZ +31337$' 'name +REG_SZ +Hand-off mod$' \
                 'install +REG_SZ +hand-off mod.exe$' 'uninst +REG_SZ +Uninstall hand-off mod.exe$'; do
      grep -Eq "^ +$value" "$work/registry.lines" || fail "install: the registry record lacks '$value'"
    done
    # reg prints names outside the console's code page as '?': the folder
    # text is compared in the export, which is UTF-16.
    "$WINE" reg export "$key" "$(wpath "$work/record.reg")" /reg:32 /y >/dev/null 2>&1 || true
    escaped=$(wpath "$game" | sed 's/\\/\\\\/g')
    iconv -f UTF-16 -t UTF-8 "$work/record.reg" 2>/dev/null | tr -d '\r' |
      grep -Fxq "\"install\"=\"$escaped\\\\\"" || fail "install: the registry record does not name the game folder"
    [ $failed -eq 0 ] || sed 's/^/      /' "$work/registry.lines" >&2
  else
    fail "install: no registry record $key in the 32-bit view"
    sed 's/^/      /' "$work/registry.txt" >&2
    "$WINE" reg query "$mods_key" /s /reg:32 2>&1 | sed 's/^/      /' >&2 || true
  fi
  if "$WINE" reg query "$key" /reg:64 >/dev/null 2>&1; then
    fail "install: the record was written to the 64-bit registry view"
  fi
  # Shortcuts are made by runs with a window only.
  links=$(find "$WINEPREFIX/drive_c" -path '*Tessaly*' -name 'Uninstall hand-off mod.lnk' 2>/dev/null | head -n 1)
  [ -z "$links" ] || fail "install: a hand-off made a Start-menu shortcut ($links)"
  installed=1
fi

echo "-- its uninstaller, handed off the same way"
uninstaller="$game/Tessaly/Uninstall hand-off mod.exe"
if [ $installed -eq 1 ] && [ -f "$uninstaller" ]; then
  run_standin "$work/uninstall" "$uninstaller" "$game" "$window uninstall" 60
  if expect_result "uninstall" "$work/uninstall" 0 "result: 40513"; then
    # The archive keeps the mark the installer gave it, and the Tessaly
    # folder is the mod manager's to tidy: a hand-off's uninstaller runs
    # silently and does not delete itself.
    if ! diff -r -x Tessaly -x gta3.img "$work/games/installed game.before" "$game" > "$work/uninstall.diff" 2>&1; then
      fail "uninstall: the game folder differs from before the installation"
      sed 's/^/      /' "$work/uninstall.diff" >&2
    fi
    if "$WINE" reg query "$key\\31337" /reg:32 >/dev/null 2>&1; then
      fail "uninstall: the mod is still recorded under $key"
    fi
    "$WINE" reg query "$key" /reg:32 >/dev/null 2>&1 || fail "uninstall: the game folder's own record went too"
  fi
else
  echo "   skipped: nothing was installed"
fi

echo "-- a package whose run fails part-way"
game="$work/games/failing game"
"$fixture" "$game" >/dev/null
# The archive mark goes into every game folder the installer is pointed at,
# failed run or not; this game has it from the start, so its folder must
# come back byte for byte.
cp "$work/games/San Andreas (копия)/models/gta3.img" "$game/models/gta3.img"
cp -a "$game" "$work/games/failing game.before"
run_standin "$work/broken" "$broken" "$game" "$window failing" 60
if expect_result "failing run" "$work/broken" 1 "result: 40000"; then
  if ! diff -r "$work/games/failing game.before" "$game" > "$work/failing.diff" 2>&1; then
    fail "failing run: the game folder differs from before the run"
    sed 's/^/      /' "$work/failing.diff" >&2
  fi
  key="$mods_key\\$(folder_hash "$(wpath "$game")")"
  if "$WINE" reg query "$key" /reg:32 >/dev/null 2>&1; then fail "failing run: the game folder was registered"; fi
fi

echo "-- two installers for one game folder"
# The lock is held from the moment an installer is told to start until its
# run ends. A file named Tessaly where the uninstaller's folder belongs
# stops the run at its first step with an error box, which nobody closes
# here: the installer that takes the lock keeps it, and the other one,
# whichever of the two comes second, must answer 40000 at once. The
# holder's stand-in gives up after its timeout.
game="$work/games/shared game"
"$fixture" "$game" >/dev/null
printf 'not a folder' > "$game/Tessaly"
hold=10
declare -A pid answer
for one in first second; do
  (run_standin "$work/$one" "$good" "$game" "$window $one" $hold; exit $code) &
  pid[$one]=$!
  sleep 1
done
answered=""; holder=""
for one in first second; do
  wait "${pid[$one]}" && answer[$one]=0 || answer[$one]=$?
  if [ "${answer[$one]}" -eq 1 ] && grep -q '^result: 40000' "$work/$one.out"; then
    answered="$answered $one"
  elif [ "${answer[$one]}" -eq 2 ] && grep -q 'no result within' "$work/$one.err"; then
    holder="$holder $one"
    # Ended below: it would keep its box, and the lock, for good.
    id=$(sed -n 's/.*(process \([0-9]*\)).*/\1/p' "$work/$one.err" | head -n 1)
    [ -n "$id" ] && holders+=("$id")
  fi
done
if [ "$(wc -w <<< "$answered")" -ne 1 ] || [ "$(wc -w <<< "$holder")" -ne 1 ]; then
  fail "two installers: expected one to answer 40000 and the other to hold the folder"
  for one in first second; do
    echo "    the $one stand-in (exit ${answer[$one]}):" >&2
    show_output "$work/$one"
  done
else
  echo "   the$answered installer answered 40000 while the$holder held the folder"
fi
end_holders

echo "-- an installer asked to close instead of told to start"
# A hidden installer that the mod manager asks to close (WM_CLOSE, as the
# manager sends when it gives up or closes itself) ends and answers 40000;
# it must not wait for an order that can no longer reach it.
game="$work/games/closed game"
"$fixture" "$game" >/dev/null
cp "$work/games/San Andreas (копия)/models/gta3.img" "$game/models/gta3.img"
cp -a "$game" "$work/games/closed game.before"
run_standin "$work/closed" "$good" "$game" "$window closed" 30 --on-ready close
# An installer that did not answer is still running: it is ended below.
id=$(sed -n 's/.*(process \([0-9]*\)).*/\1/p' "$work/closed.err" | head -n 1)
[ -n "$id" ] && holders+=("$id")
end_holders
if expect_result "close request" "$work/closed" 1 "result: 40000"; then
  grep -q "asked it to close" "$work/closed.err" || fail "close request: the stand-in did not ask the installer to close"
  if ! diff -r "$work/games/closed game.before" "$game" > "$work/closed.diff" 2>&1; then
    fail "close request: the game folder changed"
    sed 's/^/      /' "$work/closed.diff" >&2
  fi
fi

echo "-- a game folder deeper than 260 characters"
# Every path of the run (the game's files, the archive, the uninstaller and
# its folder) lies past the system's classic path limit.
deep="$work/games"
for level in 1 2 3 4; do deep="$deep/level $level of a folder tree deep enough to pass the classic limit"; done
game="$deep/San Andreas"
mkdir -p "$deep"
"$fixture" "$game" >/dev/null
cp "$work/games/San Andreas (копия)/models/gta3.img" "$game/models/gta3.img"
cp -a "$game" "$work/games/deep game.before"
[ "$(wpath "$game/Tessaly/Uninstall hand-off mod.exe" | wc -c)" -gt 300 ] || fail "deep folder: the path is not deep enough"
run_standin "$work/deep" "$good" "$game/" "$window deep" 60
if expect_result "deep install" "$work/deep" 0 "result: 40513"; then
  same_file "deep install" "$work/mod/readme.txt" "$game/Hand-off/readme.txt"
  same_file "deep install" "$work/mod/handling.cfg" "$game/data/handling.cfg"
  uninstaller="$game/Tessaly/Uninstall hand-off mod.exe"
  if [ -f "$uninstaller" ]; then
    # No program starts from a path this long (starting a process keeps the
    # classic limit), so the mod manager's side runs a copy; the game
    # folder it names is the deep one.
    cp "$uninstaller" "$work/downloads/Uninstall deep.exe"
    run_standin "$work/deep-uninstall" "$work/downloads/Uninstall deep.exe" "$game" "$window deep uninstall" 60
    if expect_result "deep uninstall" "$work/deep-uninstall" 0 "result: 40513"; then
      if ! diff -r -x Tessaly "$work/games/deep game.before" "$game" > "$work/deep.diff" 2>&1; then
        fail "deep uninstall: the game folder differs from before the installation"
        sed 's/^/      /' "$work/deep.diff" >&2
      fi
    fi
  else
    fail "deep install: no uninstaller in the game's Tessaly folder"
  fi
fi

[ $failed -eq 0 ] || exit 1
echo "hand-off under Wine: all passed"
