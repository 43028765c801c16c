#!/usr/bin/env bash
# Fails when a file includes a header of a higher layer. The layers, from the
# bottom: codecs, text, terminal, display, core, the commands, then search
# and japanese (side by side: neither includes the other), files, and on top
# app, which puts the program together.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
    case "$1" in
        codecs) echo 0 ;;
        text) echo 1 ;;
        terminal) echo 2 ;;
        display) echo 3 ;;
        core) echo 4 ;;
        commands) echo 5 ;;
        search|japanese) echo 6 ;;
        files) echo 7 ;;
        app) echo 8 ;;
        *) echo -1 ;;
    esac
}

found=$(mktemp)
trap 'rm -f "$found"' EXIT
for f in $(cd src && find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort); do
    from=${f%%/*}
    rf=$(rank "$from")
    [ "$rf" -ge 0 ] || { echo "src/$f: folder $from has no layer" >&2; exit 1; }
    { grep -o '^#include "[a-z_]*/[^"]*"' "src/$f" || true; } | sed 's/#include "//;s/"$//' | while read -r inc; do
        to=${inc%%/*}
        rt=$(rank "$to")
        if [ "$rt" -gt "$rf" ]; then echo "$f -> $inc"; fi
    done
done | sort >"$found"

if [ -s "$found" ]; then
    echo "Includes that run up a layer:"
    sed 's/^/  /' "$found"
    exit 1
fi
echo "No include runs up a layer"
