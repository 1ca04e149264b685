#!/usr/bin/env bash
# The Files window in a real terminal (tmux, 80x25): TAB into the list, tag two
# files with SPACE, Del, confirm: both files are gone from the disk and the
# list is read again; ESC at the dialog keeps everything.
#
# Usage: files_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: files_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

drive="$WORK_DIR/drive"
mkdir -p "$drive"
for f in ALPHA.TXT BETA.TXT GAMMA.TXT; do echo "$f" >"$drive/$f"; done

tmux_start 80 25

# Columns 62..77 of row n: one list line.
list_line_is() { test "$(columns "$1" 62 77)" = "$2"; }

tmux_type C-l
tmux_run "cd '$drive'; '$KIVO'; echo \"EXIT=\$?\""
check "kivo starts with the files listed" wait_for 'GAMMA.TXT' 15
check "sorted: ALPHA first" list_line_is 5 ' ALPHA.TXT'
check "sorted: BETA second" list_line_is 6 ' BETA.TXT'

tmux_type Tab
sleep 0.3
tmux_type Space
sleep 0.2
tmux_type Space
check "two files tagged" wait_for 'BETA.TXT      √' 5
check "ALPHA tagged" list_line_is 5 ' ALPHA.TXT     √'

tmux_type DC
check "Del: the dialog asks" wait_for 'You are requesting to erase' 5
check "Del: counts 2 of 4 files" wait_for ' 2 of  4 files.' 5
tmux_type Escape
check "ESC: dialog gone" wait_gone 'You are requesting to erase' 5
check "ESC: nothing deleted" test -f "$drive/ALPHA.TXT" -a -f "$drive/BETA.TXT"

tmux_type DC
wait_for 'You are requesting to erase' 5
tmux_type y
check "confirmed: list read again without ALPHA" wait_gone 'ALPHA.TXT' 5
check "ALPHA.TXT deleted" test ! -e "$drive/ALPHA.TXT"
check "BETA.TXT deleted" test ! -e "$drive/BETA.TXT"
check "GAMMA.TXT kept" test -f "$drive/GAMMA.TXT"
check "list starts with GAMMA" list_line_is 5 ' GAMMA.TXT'
check "no tag left" bash -c "! grep -q '√' <<<\"\$1\"" _ "$(screen_text)"

tmux_type F10
check "F10 ends kivo" wait_for 'EXIT=0' 5
finish
