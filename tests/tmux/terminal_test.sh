#!/usr/bin/env bash
# kivo in a real terminal (tmux, 80x25): the main screen, the status line,
# Ins and TAB, and leaving with the terminal as it was found, by F10 and by
# every kind of signal that would end it; a too-small window shows the size
# notice, lets no key reach the windows it hides, leaves by F10 and recovers.
# kivo is found by its own process id, so any login shell will do.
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
# launch_kivo [VARIABLES [ARGUMENTS]]: with these variable settings and options.
launch_kivo() {
  # A kivo a failed check left running goes first, so one failure does not
  # hide the checks after it.
  local left pid
  left="$(program_pid)"
  if [ -n "$left" ] && kill -0 "$left" 2>/dev/null; then
    for pid in "$left" $(cat "$WORK_DIR"/*.pid 2>/dev/null); do kill -s KILL "$pid" 2>/dev/null; done
    sleep 0.3
    tmux_run "stty sane; tput rmcup; tput cnorm"
    sleep 0.3
  fi
  rm -f "$WORK_DIR"/*.pid
  rm -f "$WORK_DIR/before" "$WORK_DIR/after" "$WORK_DIR/program.pid"
  tmux_type C-l
  tmux_run "cd '$WORK_DIR/drive'; stty -g >'$WORK_DIR/before'; ${1:-} '$(launcher)' '$KIVO' ${2:-}; echo \"EXIT=\$?\"; stty -g >'$WORK_DIR/after'"
}
start_kivo() {
  launch_kivo
  wait_for 'MOSSGLADE SOFTWARE' 15
}

# After kivo ended: the shell is back, kivo exited by itself (not killed by
# the signal), or with "crash" died of the signal after it restored the
# terminal; the terminal modes are exactly those it found, the cursor shows
# and the alternate screen is left.
check_restored() {
  local how="$1" crash="${2:-}"
  # The typed command line holds "EXIT=" too: wait for the status itself.
  check "$how: shell prompt returns" wait_for_match 'EXIT=[0-9]' 10
  local code
  code="$(screen_text | grep -o 'EXIT=[0-9]*' | tail -1 | cut -d= -f2)"
  if [ -z "$crash" ]; then
    check "$how: kivo ends through its own exit (status $code)" test "${code:-255}" -lt 128
  else
    check "$how: kivo dies of the signal (status $code)" test "${code:-0}" -ge 128
  fi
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

# Every signal whose default would end kivo: a request to quit leaves through
# kivo's own exit, a crash signal dies of it, both with the terminal put back.
for sig in TERM HUP USR1 ALRM PIPE XCPU TRAP SYS; do
  if start_kivo; then
    kill -s "$sig" "$(program_pid)"
    case "$sig" in
      TRAP | SYS) check_restored "SIG$sig" crash ;;
      *) check_restored "SIG$sig" ;;
    esac
  else
    fail "SIG$sig: main screen appears"
  fi
done

# The deletion dialog hidden by the size notice: no key answers it, and F10
# leaves kivo as everywhere, the dialog answered with ESC: nothing deleted.
dialog_shown() { screen_has 'You are requesting to erase'; }
drive_files() { ls -A "$WORK_DIR/drive"; }
if start_kivo; then
  files_before="$(drive_files)"
  tmux_type Tab
  sleep 0.3
  tmux_type DC
  check "Del in the Files window asks" wait_for 'You are requesting to erase' 5
  tmux_resize 70 20
  check "the notice hides the dialog" wait_for 'press F10 to leave kivo' 5
  tmux_type y Enter
  sleep 0.5
  tmux_resize 80 25
  check "enlarged: the dialog still asks" until_true 5 dialog_shown
  check "keys under the notice deleted nothing" test "$(drive_files)" = "$files_before"
  tmux_resize 70 20
  wait_for 'press F10 to leave kivo' 5 >/dev/null
  tmux_type F10
  tmux_resize 80 25
  check_restored "F10 under the notice"
  check "F10 under the notice deleted nothing" test "$(drive_files)" = "$files_before"
else
  fail "dialog: main screen appears"
fi

# A request to quit while an archiver runs (it has no terminal) stops it and
# ends kivo; a hangup while the pager holds the terminal reaches the pager,
# and kivo ends too. Stand-ins record their process ids.
mkdir -p "$WORK_DIR/bin"
printf '#!/bin/sh\necho $$ >"%s/zip.pid"\nexec sleep 30\n' "$WORK_DIR" >"$WORK_DIR/bin/zip"
printf '#!/bin/sh\necho $$ >"%s/pager.pid"\nexec less "$@"\n' "$WORK_DIR" >"$WORK_DIR/bin/pager"
chmod +x "$WORK_DIR/bin/zip" "$WORK_DIR/bin/pager"
gone() { ! kill -0 "$1" 2>/dev/null; }
launch_kivo "PATH='$WORK_DIR/bin:$PATH'"
if wait_for 'MOSSGLADE SOFTWARE' 15; then
  tmux_type Tab
  sleep 0.3
  tmux_type Space z
  sleep 0.3
  tmux_type -l slow
  tmux_type Enter
  check "Z starts the archiver" until_true 10 test -s "$WORK_DIR/zip.pid"
  kill -s TERM "$(program_pid)"
  check_restored "SIGTERM while the archiver runs"
  check "the archiver was stopped" until_true 5 gone "$(cat "$WORK_DIR/zip.pid")"
else
  fail "archiver: main screen appears"
fi
launch_kivo "PAGER='$WORK_DIR/bin/pager'"
if wait_for 'MOSSGLADE SOFTWARE' 15; then
  tmux_type Tab
  sleep 0.3
  tmux_type Down
  sleep 0.3
  tmux_type Enter  # README.TXT
  check "ENTER shows the file in the pager" wait_for 'hello' 10
  kill -s HUP "$(program_pid)"
  check_restored "SIGHUP while the pager runs"
  check "the pager got the hangup" until_true 5 gone "$(cat "$WORK_DIR/pager.pid")"
else
  fail "pager: main screen appears"
fi

# Too small from the start, with a box about a drive waiting: one F10 leaves.
tmux_resize 70 20
launch_kivo "KIVO_DRIVE_C='$WORK_DIR/drive' KIVO_DRIVE_D='$WORK_DIR/no-such-dir'" "+CD"
check "too small at start-up: the notice" wait_for 'press F10 to leave kivo' 15
tmux_type F10
tmux_resize 80 25
check_restored "one F10 at start-up"

finish
