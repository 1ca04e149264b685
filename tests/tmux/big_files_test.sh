#!/usr/bin/env bash
# The Files window and the archive window past the design's sizes in a real
# terminal (tmux, 80x25), keys as at the design's sizes:
# - a root of 1,000,000 files shows the design's 1,023 and says how many there
#   are and which option shows them all;
# - with --files=all it lists every one, End and Home reach both ends, SPACE
#   tags 1,000 files and Del asks for those 1,000 and deletes exactly them;
# - a 65,000-member ZIP shows the design's 256 and says so; with
#   --members=all End reaches its last member;
# - a tree file of 50,001 directories fills the design's 256 and a box says
#   so; with --dirs=all Up, Down, PgUp, PgDn, Home and End move through all of
#   them as through a small tree.
# The million files go to /dev/shm when it can take them (they are made ten
# times faster there), else beside the other work files.
#
# Usage: big_files_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: big_files_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

FILES=1000000
BIG_BASE="$WORK_DIR"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then BIG_BASE="$(mktemp -d /dev/shm/kivo-big.XXXXXX)"; fi
BIG="$BIG_BASE/big"
cleanup_big() {
  tmux_stop
  [ "$BIG_BASE" != "$WORK_DIR" ] && rm -rf "$BIG_BASE"
}
trap cleanup_big EXIT

mkdir -p "$BIG"
(cd "$BIG" && seq -f 'F%07g.TXT' 0 $((FILES - 1)) | xargs touch)
# The tree file is there, so no scan reads the root first.
printf 'C:\\\0\r\n' >"$BIG/kivotree.lst"
ZIPS="$WORK_DIR/zips"
mkdir -p "$ZIPS"
python3 - "$ZIPS/MANY.ZIP" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(65000):
        z.writestr("DIR%02d/F%05d.TXT" % (i // 1000, i), b"")
EOF
printf 'C:\\\0\r\n' >"$ZIPS/kivotree.lst"

# A tree file of 50,001 directories: C:\, T00 to T99, each with S000 to S498.
TREE="$WORK_DIR/tree"
mkdir -p "$TREE"
awk 'BEGIN { printf "C:\\\r\n"; for (t = 0; t < 100; t++) { printf "C:\\T%02d\\\r\n", t;
       for (s = 0; s < 499; s++) printf "C:\\T%02d\\S%03d\\\r\n", t, s } }' >"$TREE/kivotree.lst"

tmux_start 80 25

list_line_is() { test "$(columns "$1" 62 77)" = "$2"; }
row_has() { screen_row "$1" | grep -qF -- "$2"; }

run_kivo() {
  tmux_type C-l
  tmux_run "cd '$1'; '$KIVO' $2; echo \"EXIT=\$?\""
  wait_for 'Directory Structure' 15
}

# The design's size: the count above the list, the option on the frame.
check "kivo starts on the million files" run_kivo "$BIG" ""
check "the first 1,023 of them are counted" wait_for '1,023 of 1,000,001' 60
check "the bottom frame names the option" row_has 24 '[--files=all]'
sorted_rows() { [[ "$(columns 5 62 77)" < "$(columns 6 62 77)" && "$(columns 21 62 77)" < "$(columns 22 62 77)" ]]; }
check "the 1,023 the directory gave first, sorted" sorted_rows
tmux_type F10
check "F10 ends kivo" wait_for 'EXIT=0' 10

# No limit: every file, no notice.
check "kivo --files=all starts" run_kivo "$BIG" "--files=all"
check "the first name is listed" wait_for 'F0000000.TXT' 120
check "no count above the list" test -z "$(columns 4 60 79)"
check "the bottom frame is plain" bash -c '! grep -qF "[--files" <<<"$1"' _ "$(screen_row 24)"
tmux_type Tab
sleep 0.3
tmux_type End
check "End reaches the last file" until_true 10 list_line_is 22 ' KIVOTREE.LST'
tmux_type Home
check "Home comes back to the first" until_true 10 list_line_is 5 ' F0000000.TXT'
tmux_type PageDown
check "PgDn moves a page" until_true 10 list_line_is 22 ' F0000017.TXT'
tmux_type Home
until_true 10 list_line_is 5 ' F0000000.TXT'
tmux_type -N 1000 Space
check "SPACE tagged 1,000 files, the bar one on" until_true 30 list_line_is 21 ' F0000999.TXT  √'
check "the bar on the next file, untagged" list_line_is 22 ' F0001000.TXT'
tmux_type DC
check "Del asks for the 1,000" wait_for ' 1000 of  1000001 files.' 10
tmux_type y
check "the list is read again from the first file left" until_true 120 list_line_is 5 ' F0001000.TXT'
check "exactly 1,000 files deleted" test "$(ls -f "$BIG" | wc -l)" -eq $((FILES + 1 - 1000 + 2))
check "the 1,000 tagged ones" test "$(ls -f "$BIG" | grep -c '^F0000[0-9][0-9][0-9]\.TXT$')" -eq 0
tmux_type F10
check "F10 ends kivo after the deletion" wait_for 'EXIT=0' 30

# The archive window: 256 of 65,000 by default, all with --members=all.
# The Files window lists KIVOTREE.LST, then MANY.ZIP.
check "kivo starts beside the ZIP" run_kivo "$ZIPS" ""
tmux_type Tab
sleep 0.3
tmux_type Down
tmux_type Enter
check "the window says what it leaves out" wait_for '[256 of 65,000 members, --members=all]' 15
tmux_type Escape
check "ESC closes the window" wait_gone '--members=all' 5
tmux_type F10
check "F10 ends kivo beside the ZIP" wait_for 'EXIT=0' 10
check "kivo --members=all starts" run_kivo "$ZIPS" "--members=all"
tmux_type Tab
sleep 0.3
tmux_type Down
tmux_type Enter
check "the window holds every member" wait_for 'DIR00/F00000' 15
check "and says nothing of members left out" bash -c '! grep -qF -- "--members=all]" <<<"$1"' _ "$(screen_text)"
tmux_type End
check "End reaches the last member" wait_for 'DIR64/F64999' 10
tmux_type Escape
tmux_type F10
check "F10 ends kivo after the window" wait_for 'EXIT=0' 10
# The tree: the design's 256 and the box by default; all 50,001 with
# --dirs=all, moving as a small tree does.
tree_bar_is() { test "$(columns "$1" 3 57)" = "$2"; }
check "kivo starts on the 50,001-line tree file" run_kivo "$TREE" ""
check "the box says directories are left out" wait_for 'The tree is full; directories of C: are left out.' 15
tmux_type Space
check "a key closes the box" wait_gone 'The tree is full' 5
tmux_type F10
check "F10 ends kivo on the tree" wait_for 'EXIT=0' 10
check "kivo --dirs=all starts on the tree" run_kivo "$TREE" "--dirs=all"
check "the tree is drawn" wait_for '\T00' 15
check "no box" wait_gone 'The tree is full' 1
tmux_type Down
check "Down: the bar on T00" until_true 5 tree_bar_is 5 'C:\T00\*.*'
tmux_type Up
check "Up: back on the root" until_true 5 tree_bar_is 4 'C:\*.*'
tmux_type PageDown
check "PgDn: eleven steps on" until_true 5 tree_bar_is 15 'C:\T00\S009\*.*'
tmux_type End
check "End: the last directory" until_true 10 tree_bar_is 15 'C:\T99\S498\*.*'
check "End: the path line follows" until_true 5 row_has 18 'C:\T99\S498\'
tmux_type PageUp
check "PgUp: eleven steps back" until_true 5 tree_bar_is 4 'C:\T99\S487\*.*'
tmux_type Home
check "Home: the root again" until_true 10 tree_bar_is 4 'C:\*.*'
tmux_type F10
check "F10 ends kivo on the big tree" wait_for 'EXIT=0' 10
finish
