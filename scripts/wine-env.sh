# Sourced by the scripts that run Windows programs under Wine. Sets WINE to
# the 64-bit loader and WINESERVER, with a private prefix in a temporary
# folder so nothing touches the user's own prefix.
find_first() { for c in "$@"; do if [ -x "$c" ]; then echo "$c"; return 0; fi; c2=$(command -v "$c" 2>/dev/null) && { echo "$c2"; return 0; }; done; return 1; }
WINE=$(find_first /usr/lib/wine/wine64 wine64 /usr/lib/wine/wine wine) || { echo "wine64 not found (run scripts/setup.sh)" >&2; exit 1; }
WINESERVER=$(find_first /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver wineserver64 wineserver) || { echo "wineserver not found" >&2; exit 1; }
export WINEPREFIX="${BRINDLE_WINEPREFIX:-$(mktemp -d /tmp/brindle-wine.XXXXXX)}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
