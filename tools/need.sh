#!/bin/sh
# Says which Debian packages are missing for building the editor (editor)
# or for building and running its tests (tests), with the command that
# installs them, and fails when any is.
set -u
missing=
need() {  # need PACKAGE TEST...
    pkg=$1
    shift
    "$@" >/dev/null 2>&1 || missing="$missing $pkg"
}
need cmake command -v cmake
need g++ command -v g++
need make command -v make
need libncurses-dev test -f /usr/include/term.h
need libonig-dev test -f /usr/include/oniguruma.h
if [ "${1:-editor}" = tests ]; then
    need libgtest-dev test -f /usr/include/gtest/gtest.h
    need libgmock-dev test -f /usr/include/gmock/gmock.h
    need tmux command -v tmux
    need screen command -v screen
    need ncurses-bin command -v tic
    need ncurses-term test -e /usr/share/terminfo/a/alacritty
    need kitty-terminfo test -e /usr/share/terminfo/x/xterm-kitty
fi
[ -z "$missing" ] && exit 0
echo "make: missing packages:$missing" >&2
echo "make: install them (as root) with: apt-get install$missing" >&2
exit 1
