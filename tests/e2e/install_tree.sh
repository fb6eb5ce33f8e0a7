#!/usr/bin/env bash
# The way packagers and users build and install: a plain CMake Release tree
# (no preset) of the native programs, installed into a temporary prefix,
# and one mod packed and inspected with the installed tools alone.
#
#   1. configure PLAIN_BUILD with nothing but the build type, build brindle,
#      brindle-cli and brindle-pack (-O3: its warnings fail this step);
#   2. `cmake --install` into a temporary prefix and check that every file
#      is in its place: the programs, the shipping stub, the desktop entry,
#      the documentation;
#   3. pack demo/manifest.json with the installed brindle-pack without
#      --stub (it must take the installed stub), and a manifest it wrote
#      itself with `brindle-pack init`; inspect both with the installed
#      brindle-cli;
#   4. cpack: the .tar.gz and the .deb hold the same layout; from the
#      32-bit Windows tree, the .zip of the mod authors' download holds
#      brindle-pack.exe, the stub and the manifest guide.
#
# Usage: tests/e2e/install_tree.sh PLAIN_BUILD WIN32_BUILD
# WIN32_BUILD is a built tree of the win32 preset: its brindle.exe is the
# shipping stub the install carries.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
plain=${1:?usage: install_tree.sh PLAIN_BUILD WIN32_BUILD}
case $plain in /*) ;; *) plain=$root/$plain ;; esac
win32=$(cd "${2:?usage: install_tree.sh PLAIN_BUILD WIN32_BUILD}" && pwd)
shipped_stub=$win32/programs/brindle/brindle.exe

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
[ -f "$shipped_stub" ] || fail "no stub in $win32 (build the win32 preset first)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindle-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

echo "-- a plain Release tree: $plain"
# The tree's stub is a copy that is taken away once installed, so that the
# installed brindle-pack can only have found the installed one.
tree_stub=$plain/stub-to-install/brindle.exe
mkdir -p "$(dirname "$tree_stub")"
cp "$shipped_stub" "$tree_stub"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
  # The compiler a plain build finds as c++ and cc, named as the linux
  # preset names it: the compiler cache tells the two names apart, and with
  # the same name (and the preset's -O3 flags) this tree takes every object
  # the native tree compiled instead of compiling them again.
  if command -v g++ >/dev/null && command -v gcc >/dev/null; then
    export CXX=g++ CC=gcc
  fi
fi
# Warnings stay off as errors in a user's plain build; here they are on, so
# that a warning -O3 brings up fails this step instead of scrolling past.
cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DBRINDLE_STUB="$tree_stub" -DBRINDLE_WERROR=ON >/dev/null
cmake --build "$plain" --target brindle brindle-cli brindle-pack

echo "-- cmake --install into $prefix"
cmake --install "$plain" --prefix "$prefix" >/dev/null
rm -f "$tree_stub"
for program in brindle brindle-cli brindle-pack; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in $prefix/bin"
done
installed_stub=$prefix/share/brindle/stub/brindle.exe
cmp -s "$shipped_stub" "$installed_stub" || fail "the stub is not installed as $installed_stub"
desktop=$prefix/share/applications/brindle.desktop
[ -f "$desktop" ] || fail "no desktop entry in $prefix/share/applications"
grep -qx 'Name=Install with Brindle' "$desktop" || fail "the desktop entry does not offer \"Install with Brindle\""
grep -qx 'Exec=brindle %f' "$desktop" || fail "the desktop entry does not start brindle on the file"
grep -q '^MimeType=.*application/x-ms-dos-executable;' "$desktop" || fail "the desktop entry is not for Windows programs"
for doc in README.md docs/package-manifest.md; do
  [ -f "$prefix/share/doc/brindle/$doc" ] || fail "$doc is not installed in $prefix/share/doc/brindle"
done
"$prefix/bin/brindle" --help >/dev/null || fail "the installed brindle does not run"

echo "-- packing demo/manifest.json with the installed brindle-pack, no --stub"
out=$(env -u BRINDLE_STUB "$prefix/bin/brindle-pack" "$root/demo/manifest.json" -o "$scratch/demo.exe")
echo "$out"
grep -qF "stub $installed_stub (installed with the packer)" <<<"$out" || fail "brindle-pack did not take the installed stub"
"$prefix/bin/brindle-cli" inspect "$scratch/demo.exe" >"$scratch/inspect.txt" ||
  { cat "$scratch/inspect.txt"; fail "the installed brindle-cli does not inspect the package as intact"; }
grep -q '"Harbour Lights"' "$scratch/inspect.txt" || fail "the package does not show the demo mod"
grep -q '^Program image: *PE32,' "$scratch/inspect.txt" || fail "the package is not built on the 32-bit stub"

echo "-- brindle-pack init on demo/files, then packing what it wrote"
# Packed, its manifest makes the same package as one that takes the whole
# folder with the same description.
mkdir "$scratch/author"
"$prefix/bin/brindle-pack" init "$root/demo/files" -o "$scratch/author/manifest.json"
python3 - "$scratch/author/manifest.json" "$root/demo/files" >"$scratch/author/whole.json" <<'PY'
import json, sys
manifest = json.load(open(sys.argv[1], encoding="utf-8"))
manifest["records"] = [{"id": "N1", "folders": [{"source": sys.argv[2]}]}]
json.dump(manifest, sys.stdout)
PY
for name in manifest whole; do
  env -u BRINDLE_STUB "$prefix/bin/brindle-pack" "$scratch/author/$name.json" -o "$scratch/author/$name.exe" >/dev/null
done
cmp -s "$scratch/author/manifest.exe" "$scratch/author/whole.exe" ||
  fail "the manifest of brindle-pack init does not pack the folder's files to their places"
"$prefix/bin/brindle-cli" inspect "$scratch/author/manifest.exe" >/dev/null ||
  fail "the package packed from brindle-pack init does not inspect as intact"

echo "-- cpack: .tar.gz and .deb"
# The packages carry the stub the tree names, back for the moment.
cp "$shipped_stub" "$tree_stub"
(cd "$plain" && cpack -B "$scratch/packages" >/dev/null)
rm -f "$tree_stub"
tgz=$(find "$scratch/packages" -maxdepth 1 -name 'brindle-*.tar.gz' | head -n 1)
deb=$(find "$scratch/packages" -maxdepth 1 -name 'brindle_*.deb' | head -n 1)
[ -n "$tgz" ] || fail "cpack made no .tar.gz"
[ -n "$deb" ] || fail "cpack made no .deb"
tar -tzf "$tgz" >"$scratch/tgz.txt"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/deb.txt"
for path in bin/brindle bin/brindle-cli bin/brindle-pack share/brindle/stub/brindle.exe \
            share/applications/brindle.desktop share/doc/brindle/docs/package-manifest.md; do
  grep -q "/$path\$" "$scratch/tgz.txt" || fail "$(basename "$tgz") lacks $path"
  grep -qx "./usr/$path" "$scratch/deb.txt" || fail "$(basename "$deb") lacks /usr/$path"
done
dpkg-deb -f "$deb" Depends | grep -q . || fail "$(basename "$deb") names no dependencies"
# The picture decoders are the distribution's, which its updates keep safe.
for library in libjpeg62-turbo libpng16-16 libgif7; do
  dpkg-deb -f "$deb" Depends | grep -q "$library" || fail "$(basename "$deb") does not depend on $library"
done
echo "$(basename "$tgz"), $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

echo "-- cpack: the Windows .zip from $win32"
(cd "$win32" && cpack -B "$scratch/packages" >/dev/null)
zip=$(find "$scratch/packages" -maxdepth 1 -name 'brindle-*-win32.zip' | head -n 1)
[ -n "$zip" ] || fail "cpack made no .zip in the win32 tree"
unzip -Z1 "$zip" >"$scratch/zip.txt"
for name in brindle-pack.exe brindle.exe brindle-cli.exe package-manifest.md; do
  grep -q "^[^/]*/$name\$" "$scratch/zip.txt" || fail "$(basename "$zip") lacks $name"
done
unzip -p "$zip" '*/brindle.exe' | cmp -s - "$shipped_stub" || fail "the stub in $(basename "$zip") is not the shipping stub"
echo "$(basename "$zip"): $(tr '\n' ' ' <"$scratch/zip.txt")"

echo "install tree: passed"
