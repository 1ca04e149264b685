#!/usr/bin/env bash
# The directory tree in a real terminal (tmux, 80x25): start-up scans a small
# drive and writes its tree file, Up and Down move the bar, ENTER locks the
# output path, F1 shows the help and ESC closes it, F10 ends kivo; a second
# start reads the tree file; a file-size limit makes the tree file a write
# error.
#
# Usage: tree_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: tree_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$WORK_DIR/drive/DOS/UTIL"
echo "hello" >"$WORK_DIR/drive/README"

tmux_start 80 25

screen_has() { screen_text | grep -qF -- "$1"; }
row_has() { screen_row "$1" | grep -qF -- "$2"; }
row_lacks() { ! screen_row "$1" | grep -qF -- "$2"; }
tree_line_is() { test "$(columns "$1" 2 57)" = "$2"; }
path_line_is() { test "$(columns 18 3 57)" = "$1"; }
file_has_line() { tr -d '\0' <"$WORK_DIR/drive/kivotree.lst" | tr -d '\r' | grep -qxF -- "$1"; }

start_kivo() {
  tmux_type C-l
  tmux_run "cd '$WORK_DIR/drive'; '$KIVO'; echo \"EXIT=\$?\""
  wait_for 'Directory Structure' 15 && wait_for 'C:' 5
}

check "kivo starts" start_kivo
check "tree: root line" tree_line_is 4 " C:"
check "tree: DOS under the root" tree_line_is 5 '   \DOS'
check "tree: UTIL under DOS" tree_line_is 6 '       \UTIL'
check "tree: README file not in the tree" row_lacks 7 'README'
check "output path line shows the root" path_line_is 'C:\'
check "tree file written" test -s "$WORK_DIR/drive/kivotree.lst"
check "tree file holds DOS\\UTIL" file_has_line 'C:\DOS\UTIL\'

tmux_type Down
check "Down: bar on DOS with its pattern" wait_for 'C:\DOS\*.*' 5
check "Down: path line follows" path_line_is 'C:\DOS\'
tmux_type Enter
sleep 0.3
tmux_type Down
check "Down again: bar on UTIL" wait_for 'C:\DOS\UTIL\*.*' 5
check "locked: path line keeps C:\\DOS\\" path_line_is 'C:\DOS\'
tmux_type Up
check "Up: back on DOS" wait_for 'C:\DOS\*.*' 5

tmux_type F1
check "F1: help box" wait_for 'Output Path Lock/UnLock' 5
check "F1: command line section" screen_has 'COMMAND LINE'
tmux_type Down Down
sleep 0.3
tmux_type Escape
check "ESC: help gone" wait_gone 'Output Path Lock/UnLock' 5
check "ESC: tree as before" screen_has 'C:\DOS\*.*'

tmux_type F10
check "F10: kivo ends" wait_for 'EXIT=0' 10

# A second start reads the tree file: an entry only the file knows shows up.
printf 'C:\\\0\r\nC:\\CACHED\\\0\r\n' >"$WORK_DIR/drive/kivotree.lst"
check "second start" start_kivo
check "second start: tree from the file" wait_for '\CACHED' 5
tmux_type F10
check "second F10" wait_for 'EXIT=0' 10

# Beyond a file-size limit the tree file cannot be written: that is a write
# error like any other, said in a box, kivo goes on, and no temporary file
# stays behind.
mkdir -p "$WORK_DIR/big"
for i in $(seq 1 400); do mkdir "$WORK_DIR/big/DIRECTORY_$i"; done
only_directories() { [ -z "$(ls -A "$WORK_DIR/big" | grep -v '^DIRECTORY_')" ]; }
tmux_type C-l
tmux_run "cd '$WORK_DIR/big'; (ulimit -f 2; exec '$KIVO'); echo \"EXIT=\$?\""
# The 400 directories fill the design's tree first: that box comes before.
check "size limit: the box says the tree is full" wait_for 'The tree is full' 20
tmux_type Space
check "size limit: the box says the tree was not written" wait_for 'could not be written to disk' 20
check "size limit: no tree file and no temporary left" only_directories
tmux_type Space
check "size limit: kivo goes on" wait_for '[Dir Files]' 5
tmux_type F10
check "size limit: F10 ends kivo" wait_for 'EXIT=0' 10

finish
