#!/bin/bash
# Kills the editor with SIGKILL at random moments of saving a large file,
# N times for a plain file and N times through a symbolic link, and checks
# after each kill that the file holds wholly the old text or wholly the new.
# Then visits the file once more and checks that the temporary files the
# killed saves left are gone.
#
#   durability/save_trials.sh [QE_BINARY] [TRIALS] [MEGABYTES]
set -u
QE=$(realpath "${1:-build/qe}")
TRIALS=${2:-20}
MB=${3:-100}
command -v tmux >/dev/null || { echo "tmux is needed"; exit 2; }
[ -x "$QE" ] || { echo "no editor at $QE"; exit 2; }

DIR=$(mktemp -d /tmp/qe-durability.XXXXXX)
SOCK=$DIR/tmux.sock
trap 'tmux -S "$SOCK" kill-server 2>/dev/null; rm -rf "$DIR"' EXIT
cd "$DIR" || exit 2

# The old text, and the new one the save writes ("X" typed at the start).
python3 -c "
import sys
line = ('old text, line of the large file %s\n' % ('.' * 40))
n = $MB * 1024 * 1024 // len(line)
open('old.txt', 'w').write(line * n)
"
{ printf 'X'; cat old.txt; } > new.txt

# Waits (up to 30 s) until the screen shows the text $1.
wait_screen() {
    for _ in $(seq 600); do
        tmux -S "$SOCK" capture-pane -p 2>/dev/null | grep -q "$1" && return 0
        sleep 0.05
    done
    return 1
}

# Starts the editor on $1 in a fresh tmux server; sets PANE to its pid.
start() {
    tmux -S "$SOCK" kill-server 2>/dev/null
    tmux -S "$SOCK" new-session -d -x 80 -y 24 "exec env -u TERMCAP TERM=screen $QE $1"
    PANE=$(tmux -S "$SOCK" list-panes -F '#{pane_pid}')
    wait_screen "Qe: $1" || { echo "the editor did not start"; exit 2; }
}

# One save, timed, to choose when the kills come.
cp old.txt big.txt
start big.txt
tmux -S "$SOCK" send-keys X C-x C-s
t0=$(date +%s%N)
wait_screen "Wrote" || { echo "the save did not finish"; exit 2; }
SAVE_MS=$(( ($(date +%s%N) - t0) / 1000000 ))
kill -9 "$PANE"
echo "one save of $MB MB takes about $SAVE_MS ms; kills come at random within $(( SAVE_MS * 12 / 10 )) ms of C-x C-s"

# The temporary files of big.txt (and of its backup) in the directory.
partials() { find . -maxdepth 1 -name '.big.txt*.qe-partial-*' "$@"; }

trials() {  # $1: plain or link
    local old=0 new=0 broken=0 notlink=0 left=0 bytes=0 uncleaned=0 i name
    for i in $(seq "$TRIALS"); do
        rm -f big.txt~ lnk.txt~
        cp old.txt big.txt
        name=big.txt
        if [ "$1" = link ]; then ln -sf big.txt lnk.txt; name=lnk.txt; fi
        start "$name"
        # The visit removes what the previous trial's killed save left.
        [ "$(partials | wc -l)" -eq 0 ] || uncleaned=$((uncleaned + 1))
        tmux -S "$SOCK" send-keys X C-x C-s
        sleep "$(awk -v ms="$SAVE_MS" -v r="$RANDOM" 'BEGIN { printf "%.3f", ms * 1.2 * r / 32768 / 1000 }')"
        kill -9 "$PANE"
        while kill -0 "$PANE" 2>/dev/null; do sleep 0.01; done
        if cmp -s big.txt old.txt; then old=$((old + 1))
        elif cmp -s big.txt new.txt; then new=$((new + 1))
        else broken=$((broken + 1)); echo "  trial $i: big.txt is $(stat -c %s big.txt) bytes, neither old nor new"
        fi
        if [ "$1" = link ] && [ ! -L lnk.txt ]; then notlink=$((notlink + 1)); fi
        if [ "$(partials | wc -l)" -gt 0 ]; then
            left=$((left + 1))
            bytes=$((bytes + $(partials -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')))
        fi
    done
    printf '%-5s %d trials: %d old, %d new, %d neither' "$1" "$TRIALS" "$old" "$new" "$broken"
    [ "$1" = link ] && printf ', link replaced by a file %d times' "$notlink"
    printf '; %d left a temporary file (%d MB in all), %d of those not removed by the next visit\n' \
        "$left" $((bytes >> 20)) "$uncleaned"
    FAILED=$((FAILED + broken + notlink + uncleaned))
}

FAILED=0
trials plain
trials link

# A visit removes what the killed saves left.
start big.txt
left=$(partials | wc -l)
echo "after visiting big.txt again: $left temporary files left"
[ "$left" -eq 0 ] || FAILED=$((FAILED + 1))
exit $(( FAILED > 0 ))
