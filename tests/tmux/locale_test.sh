#!/usr/bin/env bash
# kivo in a terminal whose locale is not UTF-8 (LANG=C, tmux, 80x25): the
# frames go out in the terminal's line-drawing set, every other glyph as its
# nearest ASCII (the tag mark as v), and not one byte above 127 is sent.
#
# Usage: locale_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: locale_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$WORK_DIR/drive/DOCS"
echo "hello" >"$WORK_DIR/drive/README.TXT"
sent="$WORK_DIR/sent.bin"

tmux_start 80 25
# Everything kivo writes to the terminal, byte for byte.
tm pipe-pane -O -t "$TMUX_TARGET" "cat >>'$sent'"
tmux_type C-l
tmux_run "cd '$WORK_DIR/drive'; LANG=C LC_ALL=C '$KIVO'; echo \"EXIT=\$?\""
check "main screen appears" wait_for 'MOSSGLADE SOFTWARE' 15

# tmux keeps a cell of the line-drawing set as its letter of that set
# (q is the horizontal line, l and k the top corners, x the vertical line):
# the double frames of the panes arrive as line drawing, not as ASCII.
row_is() { test "$(columns "$1" "$2" "$3")" = "$4"; }
check "pane frames in the line-drawing set" \
  until_true 5 row_is 3 1 24 'l[Directory Structure]qq'
check "top right corner of the Files pane" until_true 5 row_is 3 80 80 'k'
check "side of a pane" until_true 5 row_is 4 1 1 'x'

tmux_type Tab
tmux_type Space
# The tag mark (a check mark in code page 437) is its nearest ASCII.
check "tag mark as v" wait_for_match '\.(LST|TXT) +v' 5
tmux_type F1
check "help box opens" wait_for 'DIRECTORY STRUCTURE' 5
tmux_type Escape
tmux_type F10
check "kivo ends" wait_for_match 'EXIT=[0-9]' 10
sleep 0.2  # the pipe takes the last bytes

check "the alternate character set was used" grep -q $'\x0e\|\e(0' "$sent"
high="$(LC_ALL=C grep -c -P '[\x80-\xFF]' "$sent")"
check "no byte above 127 sent ($high lines had one)" test "$high" -eq 0

# The same screen in a UTF-8 locale sends the box characters as UTF-8: the
# check above can fail.
: >"$sent"
tmux_type C-l
tmux_run "LANG=C.UTF-8 '$KIVO'; echo \"EXIT=\$?\""
check "UTF-8: main screen appears" wait_for 'MOSSGLADE SOFTWARE' 15
check "UTF-8: box characters" until_true 5 row_is 3 1 2 '╔['

tmux_type F10
wait_for_match 'EXIT=[0-9]' 10 >/dev/null
sleep 0.2
check "UTF-8: bytes above 127 sent" bash -c "LC_ALL=C grep -q -P '[\x80-\xFF]' '$sent'"

finish
