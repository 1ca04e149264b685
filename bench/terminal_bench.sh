#!/usr/bin/env bash
# kivo beside nnn in an 80x25 tmux window, on the same directory of 2,000
# files: time to the first full screen, resident memory, CPU used while idle
# for 10 s, and bytes written to the terminal for one Down keypress and for 20
# at once; then the ratios kivo/nnn (below 1 means kivo does better).
#
# Usage: bench/terminal_bench.sh [PATH_TO_KIVO]
#   Without a path, a release build of kivo is made in build/bench-terminal.
#   NNN=/path/to/nnn picks another nnn.
#
# Method. Each program runs in the tmux pane under bench/pty_relay.cpp, which
# puts it on a pseudo-terminal of the pane's size and passes bytes both ways
# unchanged, logging the time and size of every read of the program's output
# and of the keys typed at it:
# - first full screen: from the start of the program to the end of the burst
#   of output that draws the screen's last row (kivo's status line with
#   "TYPEON", nnn's bottom line "1/200..."), the burst ending at the first
#   pause of 20 ms; best of 5 runs after one warm-up run (which also writes
#   kivo's tree file, so both programs see the same 2,001 entries);
# - resident memory: VmRSS of /proc/PID/status after the first screen,
#   median of the same 5 runs;
# - idle CPU: utime + stime of /proc/PID/stat over 10 s without keys;
# - bytes for Down: the output between the keys and 300 ms after them. The
#   keys go out just after a clock tick of kivo's status line, so the tick of
#   the next second is not counted; kivo first gets TAB to put its selection
#   bar into the files pane, as nnn's is in its list.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NNN="${NNN:-/usr/bin/nnn}"
KIVO="${1:-}"
if [[ -z "$KIVO" ]]; then
  cmake -S "$ROOT" -B "$ROOT/build/bench-terminal" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_SANITIZE=OFF \
    -DKIVO_TESTS=OFF >/dev/null
  ninja -C "$ROOT/build/bench-terminal" kivo >/dev/null
  KIVO="$ROOT/build/bench-terminal/src/app/kivo"
fi
KIVO="$(realpath "$KIVO")"
[[ -x "$NNN" ]] || { echo "nnn not found at $NNN (apt-get install nnn)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux not found (apt-get install tmux)" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kivo-bench.XXXXXX")"
SOCKET="kivo-bench-$$"
tm() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK"; }
}
trap cleanup EXIT

RELAY="$WORK/pty_relay"
c++ -O2 -std=c++20 -o "$RELAY" "$ROOT/bench/pty_relay.cpp"

DIR="$WORK/files"
mkdir -p "$DIR" "$WORK/home"
for i in $(seq -w 1 2000); do : >"$DIR/file$i.txt"; done

export LANG=C.UTF-8 LC_ALL=C.UTF-8
tm start-server \; set -g default-terminal tmux-256color \; set -g remain-on-exit on \; \
  new-session -d -s bench -x 80 -y 25 -c "$DIR" sleep 100000
CLK_TCK="$(getconf CLK_TCK)"

# run NAME MARK PROGRAM...: starts the program in the pane under the relay.
run() {
  local name="$1" mark="$2"
  shift 2
  rm -f "$WORK/$name.log" "$WORK/$name.pid"
  tm respawn-pane -k -t bench -c "$DIR" -e HOME="$WORK/home" -e TERM=tmux-256color \
    "$RELAY" --mark "$mark" "$WORK/$name.log" "$WORK/$name.pid" "$@"
  local end=$((SECONDS + 20))
  until [[ -s "$WORK/$name.log" ]] && grep -q '^M' "$WORK/$name.log"; do
    ((SECONDS < end)) || { echo "$name: no first screen" >&2; tm capture-pane -p -t bench >&2; exit 1; }
    sleep 0.01
  done
  sleep 0.3
  PID="$(cat "$WORK/$name.pid")"
}

stop() { kill -TERM "$PID" 2>/dev/null || true; sleep 0.3; }

# Milliseconds from the start to the end of the burst holding the mark.
first_screen_ms() {
  awk '$1 == "M" { m = $2; end = $2; next }
       m && $1 == "O" && $2 >= m { if ($2 - end > 20000) exit; end = $2 }
       END { printf "%.1f", end / 1000 }' "$1"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# keys_bytes NAME KEYS...: output bytes caused by the keys.
keys_bytes() {
  local log="$WORK/$1.log"
  shift
  # Just after a tick (or after 1.2 s of quiet), so the next tick is far off.
  local before end=$((SECONDS + 2))
  before="$(grep -c '^O' "$log" || true)"
  while [[ "$(grep -c '^O' "$log" || true)" == "$before" ]] && ((SECONDS < end)); do sleep 0.005; done
  local lines
  lines="$(wc -l <"$log")"
  tm send-keys -t bench "$@"
  sleep 0.5
  tail -n +"$((lines + 1))" "$log" | awk '
    $1 == "I" { if (!first) first = $2; lastin = $2 }
    $1 == "O" && first && $2 <= lastin + 300000 { bytes += $3 }
    END { print bytes + 0 }'
}

measure() {
  local name="$1" mark="$2" setup="$3"
  shift 3
  run "$name" "$mark" "$@"  # warm-up
  stop
  local best="" rss=()
  for _ in 1 2 3 4 5; do
    run "$name" "$mark" "$@"
    local t
    t="$(first_screen_ms "$WORK/$name.log")"
    if [[ -z "$best" ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$t"; fi
    rss+=("$(awk '/^VmRSS/ { print $2 }' "/proc/$PID/status")")
    stop
  done
  run "$name" "$mark" "$@"
  RESULT_first["$name"]="$best"
  RESULT_rss["$name"]="$(printf '%s\n' "${rss[@]}" | sort -n | sed -n 3p)"
  local c0 c1
  c0="$(cpu_ticks "$PID")"
  sleep 10
  c1="$(cpu_ticks "$PID")"
  RESULT_cpu["$name"]="$(((c1 - c0) * 1000 / CLK_TCK))"
  [[ -n "$setup" ]] && { tm send-keys -t bench "$setup"; sleep 0.3; }
  RESULT_down1["$name"]="$(keys_bytes "$name" Down)"
  local downs=()
  for _ in $(seq 20); do downs+=(Down); done
  RESULT_down20["$name"]="$(keys_bytes "$name" "${downs[@]}")"
  stop
}

declare -A RESULT_first RESULT_rss RESULT_cpu RESULT_down1 RESULT_down20
measure kivo "TYPEON" Tab "$KIVO"
measure nnn "1/200" "" "$NNN"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else if (a == 0) print "1.00 (both 0)"; else print "n/a (nnn 0)" }'; }
row() {
  local label="$1" key="$2"
  local -n table="RESULT_$key"
  printf "%-34s %10s %10s %14s\n" "$label" "${table[kivo]}" "${table[nnn]}" "$(ratio "${table[kivo]}" "${table[nnn]}")"
}
echo "kivo beside nnn, 80x25 tmux window, 2,000 files ($(nnn -V 2>/dev/null | head -1 | sed 's/^/nnn /'))"
printf "%-34s %10s %10s %14s\n" "" "kivo" "nnn" "kivo/nnn"
row "time to first full screen (ms)" first
row "resident memory (kB)" rss
row "CPU while idle for 10 s (ms)" cpu
row "bytes written for one Down" down1
row "bytes written for 20 Down at once" down20
