#!/usr/bin/env bash
# The main job on the bundled demo: builds the programs it runs, generates a
# small game folder, packs the mod in demo/ against the shipping 32-bit stub,
# inspects the package, installs it with brindle-cli, shows what changed,
# uninstalls with the uninstaller the installation wrote, and checks that
# the game folder is what it was: every file byte for byte, except the
# archive mark the installation leaves in models/gta3.img on purpose (the
# archive is then checked entry by entry). Exits non-zero otherwise.
#
# Nothing is written outside a scratch folder: the registry of installed
# mods and the desktop menu entry go to its data folder (XDG_DATA_HOME).
#
# BRINDLE_DEMO_KEEP=1 keeps the scratch folder for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
started=$SECONDS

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
echo "-- the 32-bit Windows brindle.exe (the stub every package is built on)"
scripts/build.sh win32 brindle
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
# The registry of installed mods and the desktop menu live in the user's
# data folder; the demo keeps both in its scratch folder.
export XDG_DATA_HOME=$scratch/data
unset BRINDLE_REGISTRY
img_entries() { python3 "$repo/scripts/lib/img_entries.py" "$1"; }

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
# The installation wrote the archive mark: an entry "tessaly.dff" in
# models/gta3.img that tells later installers this game copy has been seen
# (and may hold changes of theirs). An archive without it is taken for a
# fresh copy of the game, whose old records of installed mods are then
# forgotten, so the mark stays when a mod is uninstalled. Every other file
# must be byte for byte as before; the archive must hold exactly its old
# entries, each with the same bytes, and the mark.
echo "The archive mark (tessaly.dff in models/gta3.img) stays by design:"
echo "it tells later installers that this game copy has been seen."
echo
echo "\$ diff -r -x gta3.img before game"
if ! diff -r -x gta3.img "$scratch/before" "$game"; then
  fail "the game folder differs from the copy taken before the installation"
fi
listing "$game" >"$scratch/end.lst"
if ! cmp -s <(grep -v ' models/gta3.img$' "$scratch/before.lst") <(grep -v ' models/gta3.img$' "$scratch/end.lst"); then
  changes "$scratch/before.lst" "$scratch/end.lst"
  fail "the game folder's listing differs from the one taken before the installation"
fi
echo "(no differences; $(grep -vc '^- - ' "$scratch/end.lst") files, checksums equal)"
echo
echo "\$ models/gta3.img, entry by entry (name, sectors, MD5)"
img_entries "$scratch/before/models/gta3.img" >"$scratch/img-before.lst" || fail "cannot read the archive taken before"
img_entries "$game/models/gta3.img" >"$scratch/img-end.lst" || fail "cannot read the game's archive after the uninstallation"
mark=$(grep -i ' tessaly\.dff$' "$scratch/img-end.lst" || true)
[ -n "$mark" ] || fail "the archive mark is missing from models/gta3.img"
echo "mark: $mark"
if ! diff -u --label before --label after "$scratch/img-before.lst" <(grep -vi ' tessaly\.dff$' "$scratch/img-end.lst"); then
  fail "the archive's entries differ from those before the installation"
fi
echo "($(wc -l <"$scratch/img-before.lst") entries, each with the same bytes as before, and the mark)"
echo
echo "\$ the registration (data folder: $XDG_DATA_HOME)"
if find "$XDG_DATA_HOME" -name '*.desktop' 2>/dev/null | grep -q .; then
  find "$XDG_DATA_HOME" -name '*.desktop' >&2
  fail "the uninstallation left the desktop menu entry of the mod"
fi
echo "(no desktop menu entry left)"

printf '\nDEMO PASSED in %d s: installed, uninstalled, every file byte for byte as it was\nand the archive entry for entry, with the archive mark kept on purpose.\n' $((SECONDS - started))
