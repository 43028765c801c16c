#!/bin/sh
# Installs the build into a temporary DESTDIR, runs the installed binary and
# renders the installed page; then uninstalls and checks both are gone.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/usr/local

DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
bin="$root$prefix/bin/qe"
page="$root$prefix/share/man/man1/qe.1"
test -x "$bin" || { echo "no binary at $bin"; exit 1; }
test -f "$page" || { echo "no page at $page"; exit 1; }

out=$("$bin" --version)
case $out in
"Qe version:"*) ;;
*) echo "unexpected --version output: $out"; exit 1 ;;
esac
"$bin" --help | grep -q '^Usage: qe' || { echo "--help gives no usage"; exit 1; }

if command -v groff >/dev/null; then
    warnings=$(groff -ww -man -z "$page" 2>&1)
    if [ -n "$warnings" ]; then echo "groff warns: $warnings"; exit 1; fi
    groff -man -Tascii "$page" 2>/dev/null | grep -q 'forward-char' || { echo "page lacks the key table"; exit 1; }
fi

# The Makefile's uninstall removes exactly what install put there.
make -s -C "$(dirname "$0")/../.." uninstall DESTDIR="$root" PREFIX="$prefix" BUILD="$build" >/dev/null
test ! -e "$bin" || { echo "uninstall left $bin"; exit 1; }
test ! -e "$page" || { echo "uninstall left $page"; exit 1; }
echo "install test passed"
