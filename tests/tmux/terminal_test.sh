#!/usr/bin/env bash
# kivo in a real terminal (tmux, 80x25): the main screen, the status line,
# Ins and TAB, and leaving with the terminal as it was found, by F10, SIGTERM
# and SIGHUP; a too-small window shows the size notice and recovers.
#
# Usage: terminal_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: terminal_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A small drive for kivo to show.
mkdir -p "$WORK_DIR/drive/DOCS" "$WORK_DIR/drive/GAMES/OLD"
echo "hello" >"$WORK_DIR/drive/README.TXT"

tmux_start 80 25

# Runs kivo from the shell, keeping the terminal modes before and after it.
start_kivo() {
  rm -f "$WORK_DIR/before" "$WORK_DIR/after"
  tmux_type C-l
  tmux_run "cd '$WORK_DIR/drive'; stty -g >'$WORK_DIR/before'; '$KIVO'; echo \"EXIT=\$?\"; stty -g >'$WORK_DIR/after'"
  wait_for 'MOSSGLADE SOFTWARE' 15
}

# After kivo ended: the shell is back, kivo exited by itself (not killed by
# the signal), the terminal modes are exactly those it found, the cursor
# shows and the alternate screen is left.
check_restored() {
  local how="$1"
  # The typed command line holds "EXIT=" too: wait for the status itself.
  check "$how: shell prompt returns" wait_for_match 'EXIT=[0-9]' 10
  local code
  code="$(screen_text | grep -o 'EXIT=[0-9]*' | tail -1 | cut -d= -f2)"
  check "$how: kivo ends through its own exit (status $code)" test "${code:-255}" -lt 128
  check "$how: terminal modes restored" cmp -s "$WORK_DIR/before" "$WORK_DIR/after"
  check "$how: cursor visible" test "$(pane_format '#{cursor_flag}')" = 1
  check "$how: alternate screen left" test "$(pane_format '#{alternate_on}')" = 0
  check "$how: keypad transmit mode left" test "$(pane_format '#{keypad_cursor_flag}#{keypad_flag}')" = 00
}

status_row() { screen_row 25; }
has_weekday() { status_row | grep -qE '(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)'; }
status_has() { status_row | grep -qF -- "$1"; }
screen_has() { screen_text | grep -qF -- "$1"; }
row_has() { screen_row "$1" | grep -qF -- "$2"; }

check "main screen appears" start_kivo
check "title row: maker" row_has 1 'MOSSGLADE SOFTWARE'
check "title row: version" row_has 1 'V1.02'
check "title row: key hint" row_has 2 'F1-Help F10-Exit'
check "pane title: tree" row_has 3 '[Directory Structure]'
check "pane title: files" row_has 3 '[Dir Files]'
check "pane title: output path" screen_has '[Output Path Specification]'
check "tree shows the drive" screen_has '\GAMES'
check "frames in line drawing characters" row_has 3 '╔'
check "status line: weekday" has_weekday
check "status line: overwrite mode" status_has ' TYPEON '
# The keys are read in the mode the terminal's entry describes them in (smkx).
check "keypad transmit mode on" test "$(pane_format '#{keypad_cursor_flag}#{keypad_flag}')" = 11

tmux_type IC
check "Ins switches to insert" wait_for ' INSERT ' 3
tmux_type IC
check "Ins switches back" wait_for ' TYPEON ' 3

# The focus mark is the highlight of a pane title: TAB moves it and moves it back.
row3_is() { test "$(screen_row 3 -e)" = "$1"; }
row3_is_not() { test "$(screen_row 3 -e)" != "$1"; }
status_is_not() { test "$(status_row)" != "$1"; }

focus_row="$(screen_row 3 -e)"
tmux_type Tab
check "TAB moves the focus mark" until_true 5 row3_is_not "$focus_row"
tmux_type Tab
check "TAB moves it back" until_true 5 row3_is "$focus_row"

# The seconds of the clock tick on their own.
first_status="$(status_row)"
check "status line clock ticks" until_true 5 status_is_not "$first_status"

tmux_resize 70 20
check "too small: notice with the size needed" wait_for 'kivo needs a terminal of at least 80 x 25; this one is 70 x 20' 5
check "too small: says how to leave" wait_for 'press F10 to leave kivo' 2
check "too small: no garbled screen" wait_gone 'MOSSGLADE' 2
tmux_resize 80 25
check "enlarged: screen back" wait_for 'MOSSGLADE SOFTWARE' 5
check "enlarged: panes back" wait_for '[Dir Files]' 2
tmux_resize 100 30
rest_blank() { test -z "$(screen_row 27 | tr -d ' ')"; }
check "larger: screen at the top left" until_true 5 row_has 1 'MOSSGLADE SOFTWARE'
check "larger: the rest blank" until_true 5 rest_blank
tmux_resize 80 25
wait_for '[Dir Files]' 5 >/dev/null

tmux_type F10
check_restored "F10"

for sig in TERM HUP; do
  if start_kivo; then
    pid="$(pane_child_pid)"
    kill -s "$sig" "$pid"
    check_restored "SIG$sig"
  else
    fail "SIG$sig: main screen appears"
  fi
done

finish
