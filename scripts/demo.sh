#!/usr/bin/env bash
# The main job on the bundled demo: builds the programs, generates a small
# game folder, packs the mod in demo/ against the shipping 32-bit stub,
# inspects the package, installs it with brindle-cli, shows what changed,
# uninstalls with the uninstaller the installation wrote, and checks that
# the game folder is byte for byte what it was. Exits non-zero otherwise.
#
# BRINDLE_DEMO_KEEP=1 keeps the scratch folder for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

heading() { printf '\n==== %s\n\n' "$*"; }
fail() {
  printf '\nDEMO FAILED: %s\n' "$*" >&2
  exit 1
}

# Every file below a folder with its size and MD5, one per line, sorted:
# "md5 size path". Folders are listed as "- - path/".
listing() {
  (
    cd "$1"
    find . -mindepth 1 -type d -printf '%P/\n' | LC_ALL=C sort | sed 's/^/- - /'
    find . -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
      printf '%s %s %s\n' "$(md5sum <"$f" | cut -d' ' -f1)" "$(stat -c %s "$f")" "$f"
    done
  ) | LC_ALL=C sort -k3
}

# What tells two listings apart, one path a line in the order of the paths:
# added, removed and changed files and folders, with the sizes.
changes() {
  awk '
    function size(s) { return s == "-" ? "" : " (" s " bytes)" }
    NR == FNR { before[substr($0, index($0, $3))] = $1 " " $2; was[substr($0, index($0, $3))] = $2; next }
    {
      path = substr($0, index($0, $3))
      if (!(path in before)) printf "%s\t  added     %s%s\n", path, path, size($2)
      else if (before[path] != $1 " " $2) printf "%s\t  changed   %s (%s bytes, was %s)\n", path, path, $2, was[path]
      seen[path] = 1
    }
    END { for (path in before) if (!(path in seen)) printf "%s\t  removed   %s%s\n", path, path, size(was[path]) }
  ' "$1" "$2" | LC_ALL=C sort -t "$(printf '\t')" -k1,1 | cut -f2-
}

heading "Building the programs"
echo "-- native brindle-cli, brindle-pack and brindle-fixture"
scripts/build.sh linux brindle-cli brindle-pack brindle-fixture
echo "-- the 32-bit Windows programs (the stub every package is built on)"
scripts/build.sh win32
cli=$repo/build/linux/programs/brindle-cli/brindle-cli
pack=$repo/build/linux/tools/brindle-pack/brindle-pack
fixture=$repo/build/linux/tools/brindle-fixture/brindle-fixture
stub=$repo/build/win32/programs/brindle/brindle.exe
for program in "$cli" "$pack" "$fixture" "$stub"; do
  [ -f "$program" ] || fail "the build did not produce $program"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindle-demo.XXXXXX")
if [ "${BRINDLE_DEMO_KEEP:-}" = 1 ]; then
  trap 'echo "(scratch folder kept: $scratch)"' EXIT
else
  trap 'rm -rf "$scratch"' EXIT
fi
game=$scratch/game
package=$scratch/harbour-lights.exe

heading "A small game folder: $game"
# gta_sa.exe, models/gta3.img (50 entries), data/handling.cfg, data/gta.dat
"$fixture" --entries 50 "$game" >/dev/null
printf '# traffic table, replaced by mods\npath\nquay, 1.0\nend\n' >"$game/data/old_traffic.ide"
printf '[display]\nwidth=1024\nheight=768\n' >"$game/settings.ini"
cp -a "$game" "$scratch/before"
listing "$game" >"$scratch/before.lst"
sed 's/^/  /' "$scratch/before.lst"
echo
echo "The mod overwrites data/handling.cfg and deletes data/old_traffic.ide."

heading "Packing demo/manifest.json against the 32-bit stub"
"$pack" demo/manifest.json --stub "$stub" -o "$package"
echo "Package: $package ($(stat -c %s "$package") bytes; stub $(stat -c %s "$stub") bytes)"

heading "brindle-cli inspect"
"$cli" inspect "$package" || fail "the package does not inspect as intact"

heading "brindle-cli install"
"$cli" install "$package" --game "$game" --silent || fail "the installation failed"
uninstaller=$(find "$game" -type f -name 'Uninstall *' | head -n 1)
[ -n "$uninstaller" ] || fail "the installation wrote no uninstaller"

heading "What changed in the game folder"
listing "$game" >"$scratch/after.lst"
changes "$scratch/before.lst" "$scratch/after.lst"
echo
echo "-- data/handling.cfg"
diff -u --label "before/data/handling.cfg" --label "game/data/handling.cfg" \
  <(tr -d '\r' <"$scratch/before/data/handling.cfg") <(tr -d '\r' <"$game/data/handling.cfg") || true
echo
echo "-- the uninstaller the installation wrote"
"$cli" inspect "$uninstaller" | grep -E '^(Kind|Undo records|  [0-9]+\. |Verdict)' || true

heading "brindle-cli uninstall (the written uninstaller)"
"$cli" uninstall "$uninstaller" --game "$game" --silent || fail "the uninstallation failed"
# The spent uninstaller removes itself once the program has ended.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -e "$uninstaller" ] || break
  sleep 0.2
done

heading "Is the game folder back as it was?"
echo "\$ diff -r before game"
if ! diff -r "$scratch/before" "$game"; then
  fail "the game folder differs from the copy taken before the installation"
fi
listing "$game" >"$scratch/end.lst"
if ! cmp -s "$scratch/before.lst" "$scratch/end.lst"; then
  changes "$scratch/before.lst" "$scratch/end.lst"
  fail "the game folder's listing differs from the one taken before the installation"
fi
echo "(no differences; $(grep -vc '^- - ' "$scratch/end.lst") files, checksums equal)"

printf '\nDEMO PASSED: installed, uninstalled, and the game folder is byte for byte as it was.\n'
