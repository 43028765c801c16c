#!/bin/sh
# The version of the newest debian/changelog entry is the one the editor
# reports, so the package is named by what it holds.
set -eu
qe=$1
changelog=$2
packaged=$(sed -n '1s/^qe (\([^)]*\)).*/\1/p' "$changelog")
reported=$("$qe" --version | sed -n 's/^\tQe \([^ ]*\) .*/\1/p')
if [ -z "$packaged" ] || [ "$packaged" != "$reported" ]; then
    echo "debian/changelog has '$packaged', qe --version reports '$reported'"
    exit 1
fi
echo "both say $reported"
