#!/usr/bin/env bash
# The archive viewer, programs and the shell in a real terminal (tmux, 80x25):
# open a ZIP, tag two members, E, ESC: the Files window shows them; E on them
# again asks before replacing them (ESC keeps them, a key replaces); V on a text
# member shows it in less, q returns to the listing; a program's output stays
# under its prompt until a key; S, exit: the screen is back exactly.
#
# Usage: archive_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: archive_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

drive="$WORK_DIR/drive"
mkdir -p "$drive" "$WORK_DIR/src"
echo "first member" >"$WORK_DIR/src/one.txt"
echo "second member" >"$WORK_DIR/src/two.txt"
echo "hello from the member" >"$WORK_DIR/src/view.txt"
(cd "$WORK_DIR/src" && zip -q "$drive/books.zip" one.txt two.txt view.txt)
printf '#!/bin/sh\necho program-output-here\n' >"$drive/hello.com"
chmod +x "$drive/hello.com"

tmux_start 80 25

# True when the screen shows n tag marks.
tags_shown() { [ "$(screen_text | grep -o '√' | wc -l)" -eq "$1" ]; }

tmux_type C-l
tmux_run "cd '$drive'; stty -g >'$WORK_DIR/before'; '$KIVO'; echo \"EXIT=\$?\"; stty -g >'$WORK_DIR/after'"
check "kivo starts with the files listed" wait_for 'HELLO.COM' 15
main_screen="$(screen_text)"

tmux_type Tab
sleep 0.3
tmux_type Enter  # BOOKS.ZIP is entry 1
check "ENTER on the ZIP opens the listing" wait_for 'Reg_Size      Method     ZIP_Size' 5
check "the members are listed by their stored names" wait_for 'one.txt ' 5
check "the key line" wait_for 'E>xtract F>loppy' 5
tmux_type Space
sleep 0.2
tmux_type Space
check "two members tagged" until_true 5 tags_shown 2
tmux_type e
check "E extracts both members" until_true 10 test -f "$drive/one.txt" -a -f "$drive/two.txt"
check "only the tagged members" test ! -e "$drive/view.txt"
tmux_type Escape
check "ESC gives the main screen back" wait_gone 'Reg_Size' 5
check "the Files window shows the new files" wait_for ' ONE.TXT' 5
check "and the other" wait_for ' TWO.TXT' 5

# E again on the same two, one of them edited meanwhile: one question first,
# on the screen before anything runs; ESC keeps the files, a key replaces them.
echo "edited by the user" >"$drive/one.txt"
tmux_type Enter
wait_for 'Reg_Size' 5
tmux_type Space
sleep 0.2
tmux_type Space
until_true 5 tags_shown 2
tmux_type e
check "E asks before replacing" wait_for '2 existing files would be replaced.' 5
tmux_type Escape
check "ESC answers the question" wait_gone 'would be replaced' 5
check "ESC kept the edited file" grep -q 'edited by the user' "$drive/one.txt"
check "and the tags" until_true 5 tags_shown 2
tmux_type e
wait_for 'would be replaced' 5
tmux_type y
check "another key replaces them" until_true 10 grep -q 'first member' "$drive/one.txt"
check "no private directory stays in the drive" test -z "$(ls -A "$drive" | grep '^\.kivo-')"
tmux_type Escape
wait_gone 'Reg_Size' 5

# V on VIEW.TXT (the third member) shows it in the pager; q returns to the listing.
tmux_type Enter
wait_for 'Reg_Size' 5
tmux_type Down
sleep 0.2
tmux_type Down
sleep 0.2
tmux_type v
check "V shows the member in less" wait_for 'hello from the member' 10
tmux_type q
check "q returns to the listing" wait_for 'Reg_Size' 5
check "no copy left in the drive" test ! -e "$drive/view.txt"
tmux_type Escape
wait_gone 'Reg_Size' 5

# A program (HELLO.COM, entry 2) starts on a cleared screen at the top left;
# its output stays under the prompt, on a line of its own, until a key comes.
# A second run starts on a cleared screen again.
prompt_row() { screen_text | grep -n 'Press any key to continue' | head -1 | cut -d: -f1; }
program_screen() {
  test "$(screen_row 1)" = "program-output-here" &&
    test "$(screen_text | grep -c .)" -eq 2 &&
    test "$(screen_row "$(prompt_row)")" = "Press any key to continue"
}
tmux_type Down
sleep 0.2
for run in first second; do
  tmux_type Enter
  check "$run run: the program's output shows" wait_for 'program-output-here' 10
  check "$run run: under the prompt" wait_for 'Press any key to continue' 5
  check "$run run: the output on a cleared screen, the prompt on its own line" until_true 5 program_screen
  program_screen || screen_text | head -5 >&2
  tmux_type x
  check "$run run: a key gives the screen back" wait_gone 'program-output-here' 5
  check "$run run: the main screen is back" wait_for 'Dir Files' 5
done

# S: the shell; exit: the screen is back exactly.
# Rows 1-24: the status line's clock ticks on meanwhile.
before="$(screen_text | head -n 24)"
tmux_type s
check "S starts the shell" wait_gone 'Dir Files' 5
check "the line before the prompt says how to come back" wait_for 'Type exit to return to kivo.' 5
sleep 0.3
# The shell gets the terminal in the modes kivo found.
tmux_run "stty -g >'$WORK_DIR/inside'; exit"
check "exit gives kivo back" wait_for 'Dir Files' 10
sleep 0.3
after="$(screen_text | head -n 24)"
check "the screen is back exactly" test "$after" = "$before"
[ "$after" = "$before" ] || diff <(echo "$before") <(echo "$after") | head -10

check "the shell had the modes kivo found" cmp -s "$WORK_DIR/before" "$WORK_DIR/inside"
tmux_type F10
check "F10 ends kivo" wait_for 'EXIT=0' 5
check "the terminal modes are restored" until_true 5 cmp -s "$WORK_DIR/before" "$WORK_DIR/after"
finish
