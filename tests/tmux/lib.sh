# Helpers for driving a program in a detached tmux window: no terminal of our
# own is needed, so the tests run as root in CI as well as on a desktop.
#
#   source lib.sh
#   tmux_start 80 25          # a session with an interactive bash in an 80x25 window
#   tmux_type 'ls' Enter      # send-keys
#   wait_for 'text' [secs]    # capture the pane until the text shows
#   tmux_stop                 # also run by the EXIT trap

set -u

TMUX_SOCKET="kivo-test-$$"
TMUX_TARGET="kivo"
WORK_DIR="$(mktemp -d "${TMPDIR:-/tmp}/kivo-tmux.XXXXXX")"
FAILURES=0

# Every tmux command: a private server, no user configuration, UTF-8 output.
tm() { tmux -u -L "$TMUX_SOCKET" -f /dev/null "$@"; }

tmux_stop() {
  tm kill-server >/dev/null 2>&1 || true
  # The shell in the pane may still be ending and writing its files.
  rm -rf "$WORK_DIR" 2>/dev/null || { sleep 0.5; rm -rf "$WORK_DIR"; }
}
trap tmux_stop EXIT

# Starts a detached session whose window is cols x rows, running bash with a
# plain prompt in $WORK_DIR. TERM inside is a 256-colour type.
tmux_start() {
  local cols="$1" rows="$2"
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  tm start-server \; set -g default-terminal tmux-256color \; set -g history-limit 0 \; \
    new-session -d -s "$TMUX_TARGET" -x "$cols" -y "$rows" -c "$WORK_DIR" \
    "env -i HOME=\"$WORK_DIR\" PATH=\"$PATH\" TERM=tmux-256color LANG=C.UTF-8 ASAN_OPTIONS=\"$ASAN_OPTIONS\" PS1='READY\$ ' bash --norc --noprofile"
  wait_for 'READY$' 10 || { echo "tmux session did not start" >&2; exit 1; }
}

tmux_type() { tm send-keys -t "$TMUX_TARGET" "$@"; }

# Sends a command line to the shell.
tmux_run() { tm send-keys -t "$TMUX_TARGET" -l "$1"; tm send-keys -t "$TMUX_TARGET" Enter; }

tmux_resize() { tm resize-window -t "$TMUX_TARGET" -x "$1" -y "$2"; }

# Prints the pane as text; with -e, with its colour codes.
screen_text() { tm capture-pane -p -t "$TMUX_TARGET" "$@"; }

# Prints row n (1-based) of the pane; extra arguments go to capture-pane.
screen_row() {
  local n=$(($1 - 1))
  shift
  tm capture-pane -p -t "$TMUX_TARGET" -S "$n" -E "$n" "$@"
}

# Prints a tmux format for the pane: '#{alternate_on}', '#{cursor_flag}' ...
pane_format() { tm display-message -p -t "$TMUX_TARGET" "$1"; }

# Waits until the pane shows the text (a fixed string); false after the timeout.
wait_for() {
  local text="$1" timeout="${2:-5}"
  local end=$((SECONDS + timeout))
  while ((SECONDS <= end)); do
    screen_text | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the pane shows a line matching the extended regular expression.
wait_for_match() {
  local re="$1" timeout="${2:-5}"
  local end=$((SECONDS + timeout))
  while ((SECONDS <= end)); do
    screen_text | grep -qE -- "$re" && return 0
    sleep 0.05
  done
  return 1
}

# Waits until the pane no longer shows the text; false after the timeout.
wait_gone() {
  local text="$1" timeout="${2:-5}"
  local end=$((SECONDS + timeout))
  while ((SECONDS <= end)); do
    screen_text | grep -qF -- "$text" || return 0
    sleep 0.05
  done
  return 1
}

# columns N FROM TO: columns FROM..TO (1-based, in characters) of row N,
# trailing blanks removed.
columns() {
  local line
  line="$(screen_row "$1")"
  line="${line:$(($2 - 1)):$(($3 - $2 + 1))}"
  printf '%s' "${line%"${line##*[! ]}"}"
}

# until_true SECS command...: runs the command until it succeeds; false after
# the timeout. Checks poll like this rather than sleep a fixed time, so a
# loaded machine does not fail them.
until_true() {
  local timeout="$1"
  shift
  local end=$((SECONDS + timeout))
  while ((SECONDS <= end)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Prints the path of a launcher to run in the pane in place of a program
# ('$(launcher)' "$KIVO" ...): it records the program's own process id in
# $WORK_DIR/program.pid and becomes the program, so the id is right whatever
# shell tmux or the user runs around it.
launcher() {
  local script="$WORK_DIR/launch"
  if [ ! -x "$script" ]; then
    printf '#!/bin/sh
echo $$ >"%s/program.pid"
exec "$@"
' "$WORK_DIR" >"$script"
    chmod +x "$script"
  fi
  printf '%s' "$script"
}

# The process id of the program last started through the launcher.
program_pid() { cat "$WORK_DIR/program.pid" 2>/dev/null; }

pass() { echo "ok   - $1"; }
fail() {
  echo "FAIL - $1" >&2
  FAILURES=$((FAILURES + 1))
  echo "---- screen ----" >&2
  screen_text >&2
  echo "----------------" >&2
}

# check "description" command...: passes when the command succeeds.
check() {
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

finish() {
  if ((FAILURES > 0)); then
    echo "$FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
