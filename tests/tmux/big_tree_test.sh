#!/usr/bin/env bash
# The tree at sizes of its own in a real terminal (tmux, 80x25): a drive of
# 3,301 directories shows the design's 256 and a box naming --dirs; with
# --dirs=all it shows them all, alphabetically, with no box, before and after
# the tree file is read back; a drive whose root cannot be written keeps its
# tree file in the user's cache without a word, and is read from there.
#
# Usage: big_tree_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: big_tree_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BIG="$WORK_DIR/big"
mkdir -p "$BIG"
(cd "$BIG" && mkdir -p D{299..000} && for s in 9 8 7 6 5 4 3 2 1 0; do mkdir D{000..299}/S$s; done)
RO="$WORK_DIR/readonly"
mkdir -p "$RO/ZETA" "$RO/ALPHA/INNER"
chmod 555 "$RO"
# Root is not stopped by the mode bits: it runs kivo without the power to override them.
AS_USER=()
if [ "$(id -u)" -eq 0 ]; then AS_USER=(setpriv --bounding-set -dac_override); fi

tmux_start 80 25

tree_line_is() { test "$(columns "$1" 2 57)" = "$2"; }
tree_lines() { tr -d '\0' <"$BIG/kivotree.lst" | grep -c .; }
cache_file="$WORK_DIR/.cache/kivo/$(printf '%s' "$(realpath "$RO")" | sed 's|/|%2F|g').lst"

run_kivo() {
  tmux_type C-l
  tmux_run "cd '$1'; ${AS_USER[*]} '$KIVO' $2; echo \"EXIT=\$?\""
  wait_for 'Directory Structure' 15
}

# The design's size: the box says what is left out and how to see it.
check "kivo starts on the big drive" run_kivo "$BIG" ""
check "box: directories left out" wait_for 'The tree is full; directories of C: are left out.' 15
check "box: the option that shows them" wait_for '--dirs=N or --dirs=all shows all' 5
tmux_type Space
check "a key closes the box" wait_gone 'The tree is full' 5
check "tree in alphabetical order" tree_line_is 5 '   \D000'
check "tree file holds 256 lines" test "$(tree_lines)" -eq 256
tmux_type F10
check "F10 ends kivo" wait_for 'EXIT=0' 10

# No limit: every directory, no box, scanned and then read back.
rm -f "$BIG/kivotree.lst"
for round in scan read; do
  check "$round: kivo --dirs=all starts" run_kivo "$BIG" "--dirs=all"
  check "$round: the tree is drawn" wait_for '\D000' 15
  check "$round: no box" wait_gone 'The tree is full' 1
  check "$round: D000's first subdirectory under it" tree_line_is 6 '        \S0'
  tmux_type End
  check "$round: End reaches the last directory" wait_for 'C:\D299\S9\*.*' 15
  tmux_type F10
  check "$round: F10 ends kivo" wait_for 'EXIT=0' 10
  check "$round: tree file holds every directory" test "$(tree_lines)" -eq 3301
  tmux_type C-l
done

# A drive that cannot be written: the tree goes to the cache, silently.
check "kivo starts on the read-only drive" run_kivo "$RO" ""
check "read-only: the tree is drawn" wait_for '\ZETA' 10
check "read-only: nothing said" wait_gone 'could not be written' 1
check "read-only: no tree file in the drive" test ! -e "$RO/kivotree.lst"
check "read-only: the tree file in the cache" test -s "$cache_file"
tmux_type F10
check "read-only: F10 ends kivo" wait_for 'EXIT=0' 10
printf 'C:\\\0\r\nC:\\FROMCACHE\\\0\r\n' >"$cache_file"
check "read-only: the next start" run_kivo "$RO" ""
check "read-only: the tree comes from the cache" wait_for '\FROMCACHE' 10
tmux_type F10
check "read-only: F10 ends kivo again" wait_for 'EXIT=0' 10

chmod 755 "$RO"
finish
