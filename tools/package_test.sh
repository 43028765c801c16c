#!/bin/sh
# Builds the Debian package from a copy of the source tree (dpkg-buildpackage
# writes beside the tree it builds), checks what the package holds, then
# installs it with dpkg -i, runs the installed editor, checks its editor
# alternative, and purges it again, checking that nothing is left. Without
# root, or with a qe package already installed, the package is unpacked
# into a throwaway root instead and run from there.
#
#   sh tools/package_test.sh [--lintian]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
lintian=no
[ "${1:-}" = --lintian ] && lintian=yes

fail() { echo "package test: $*" >&2; exit 1; }

for tool in dpkg-buildpackage dh; do
    command -v "$tool" >/dev/null || fail "$tool is missing; install it (as root) with: apt-get install dpkg-dev debhelper"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/qe"
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
    # The files of the tree as they stand, committed or not.
    (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - 2>/dev/null) |
        tar -xf - -C "$work/qe"
else
    (cd "$src" && tar -cf - --exclude='./build*' --exclude='./obj-*' .) | tar -xf - -C "$work/qe"
fi

version=$(cd "$work/qe" && dpkg-parsechangelog -S Version)
if [ "$lintian" = yes ]; then
    # The source package too, made while the copy is still clean.
    (cd "$work" && dpkg-source -b qe) >"$work/source.log" 2>&1 || { cat "$work/source.log"; fail "dpkg-source failed"; }
fi
arch=$(dpkg --print-architecture)
echo "package test: building qe $version for $arch"
(cd "$work/qe" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log"; fail "dpkg-buildpackage failed (log above)"; }
grep -E 'tests passed|did not run' "$work/build.log" | sed 's/^/package test: build-time tests: /' || true
deb="$work/qe_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"
dbgsym=$(ls "$work"/qe-dbgsym_"${version}"_"${arch}".*deb 2>/dev/null | head -1)
[ -n "$dbgsym" ] || fail "no debug symbol package beside $deb"

# What the package holds.
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/qe ./usr/share/man/man1/qe.1.gz ./usr/share/doc/qe/copyright; do
    echo "$contents" | grep " $f\$" >/dev/null || fail "the package lacks $f"
done
dpkg-deb -c "$dbgsym" | grep '/usr/lib/debug/.build-id/.*\.debug$' >/dev/null || fail "the debug package holds no symbols"
dpkg-deb -x "$deb" "$work/root"
if readelf -S "$work/root/usr/bin/qe" | grep '\.debug_info' >/dev/null; then fail "/usr/bin/qe is not stripped"; fi
reported=$("$work/root/usr/bin/qe" --version | sed -n 's/^\tQe \([^ ]*\) .*/\1/p')
[ "$reported" = "$version" ] || fail "the changelog says $version, qe --version says $reported"

if [ "$lintian" = yes ]; then
    command -v lintian >/dev/null || fail "lintian is missing; install it (as root) with: apt-get install lintian"
    echo "package test: lintian"
    changes="$work/qe_${version}_${arch}.changes"
    [ -f "$changes" ] || fail "no $changes"
    # Errors fail the test; warnings and the rest are shown.
    lintian --info --display-info --pedantic --fail-on error "$changes" "$work/qe_${version}.dsc" ||
        fail "lintian reports errors"
fi

if [ "$(id -u)" != 0 ] || dpkg-query -W -f='${Status}' qe 2>/dev/null | grep -q 'installed'; then
    echo "package test: not root, or a qe package is installed already: running it from a throwaway root"
    "$work/root/usr/bin/qe" --version
    echo "package test passed (unpacked only)"
    exit 0
fi

dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }
# From here on the package is purged whatever happens.
trap 'dpkg --purge qe >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
echo "package test: installed; /usr/bin/qe --version says:"
/usr/bin/qe --version | sed 's/^/    /'
/usr/bin/qe --version | grep -q "^	Qe $version " || fail "the installed qe --version does not say $version"
man -w qe 2>/dev/null | grep -q '/usr/share/man/man1/qe.1.gz' || fail "man does not find qe(1)"
update-alternatives --query editor | grep -A1 '^Alternative: /usr/bin/qe$' | grep -q '^Priority: 20$' ||
    fail "qe is not an editor alternative of priority 20"
echo "package test: editor alternatives:"
update-alternatives --query editor | grep -A1 '^Alternative:' | grep -v '^--' | paste - - | sed 's/^/    /'
for other in /usr/bin/vim.basic /bin/nano /usr/bin/vim.tiny; do
    p=$(update-alternatives --query editor | grep -A1 "^Alternative: $other\$" | sed -n 's/^Priority: //p')
    [ -z "$p" ] || [ "$p" -gt 20 ] || fail "$other has priority $p, not above qe's"
done

dpkg --purge qe >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge failed"; }
[ ! -e /usr/bin/qe ] || fail "/usr/bin/qe is left after the purge"
[ ! -e /usr/share/man/man1/qe.1.gz ] || fail "the manual page is left after the purge"
if update-alternatives --query editor 2>/dev/null | grep -q '^Alternative: /usr/bin/qe$'; then
    fail "the editor alternative is left after the purge"
fi
echo "package test passed: built, installed, ran qe $version, registered, purged"
