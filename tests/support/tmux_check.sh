#!/bin/sh
# Passes when tmux is installed. Without it the end-to-end tests skip one
# by one; this runs them (they skip at once) and fails with their count.
set -u
tests=$1
filter=$2
if command -v tmux >/dev/null 2>&1; then
    echo "tmux found: the end-to-end tests run"
    exit 0
fi
summary=$("$tests" --gtest_filter="$filter" 2>&1 | grep 'did not run')
echo "${summary:-end-to-end tests did not run: tmux is not installed (install it: apt-get install tmux)}"
exit 1
