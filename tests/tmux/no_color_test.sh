#!/usr/bin/env bash
# NO_COLOR in a real terminal: with NO_COLOR=1 the bytes kivo writes hold no
# colour of their own (no SGR 30-37, 40-47, 90-97, 100-107, 38 or 48), only
# reverse video and bold; with NO_COLOR set but empty, and without it, the
# screen is in colour as usual. The bytes are recorded by script(1) between
# kivo and the tmux pane.
#
# Usage: no_color_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: no_color_test.sh PATH_TO_KIVO}")"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$WORK_DIR/drive/DOCS"
echo "hello" >"$WORK_DIR/drive/README.TXT"

tmux_start 80 25

# Prints the SGR parameters kivo's output holds, one per line ("38;5;4"
# counts as the colour 38 and its arguments).
sgr_params() {
  grep -aoP '\x1b\[[0-9;]*m' "$1" | sed 's/^\x1b\[//; s/m$//' | tr ';' '\n' | grep -v '^$'
}
# True when the log holds an SGR colour: the parameter lists are read whole,
# so the arguments of 38;5;N are not taken for codes of their own.
has_colour_codes() {
  grep -aoP '\x1b\[[0-9;]*m' "$1" | sed 's/^\x1b\[//; s/m$//' |
    awk -F';' '{ for (i = 1; i <= NF; i++) { p = $i + 0
                   if (p == 38 || p == 48) { found = 1; i += ($(i+1) == 5) ? 2 : 4; continue }
                   if ((p >= 30 && p <= 37) || (p >= 40 && p <= 47) || (p >= 90 && p <= 97) || (p >= 100 && p <= 107)) found = 1 } }
         END { exit found ? 0 : 1 }'
}

# Runs kivo with the given environment assignment under script(1), waits for
# the main screen and the first idle status line, then leaves with F10.
run_kivo() {
  local assign="$1" log="$2"
  tmux_type C-l
  tmux_run "cd '$WORK_DIR/drive'; $assign script -q -f -e -c '$KIVO' '$log'; echo DONE-\$?"
  wait_for 'MOSSGLADE SOFTWARE' 15 || return 1
  wait_for '[Dir Files]' 5 || return 1
  sleep 0.3
  tmux_type F10
  wait_for 'DONE-0' 10
}

check "NO_COLOR=1: kivo runs and leaves" run_kivo "NO_COLOR=1" "$WORK_DIR/mono.log"
check "NO_COLOR=1: output recorded" test -s "$WORK_DIR/mono.log"
no_colour_codes() { ! has_colour_codes "$1"; }
check "NO_COLOR=1: no SGR colour codes" no_colour_codes "$WORK_DIR/mono.log"
mono_has() { sgr_params "$WORK_DIR/mono.log" | grep -qx "$1"; }
check "NO_COLOR=1: reverse video marks the bars" mono_has 7
check "NO_COLOR=1: the drawing is there" grep -aq 'MOSSGLADE' "$WORK_DIR/mono.log"

check "NO_COLOR empty: kivo runs and leaves" run_kivo "NO_COLOR=" "$WORK_DIR/empty.log"
check "NO_COLOR empty: colours as usual" has_colour_codes "$WORK_DIR/empty.log"

check "no NO_COLOR: kivo runs and leaves" run_kivo "" "$WORK_DIR/colour.log"
check "no NO_COLOR: colours" has_colour_codes "$WORK_DIR/colour.log"

finish
