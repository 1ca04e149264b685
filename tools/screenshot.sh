#!/usr/bin/env bash
# Makes the README's pictures from the real program: kivo runs in an 80x25
# tmux window on a small sample drive; the main screen and the help box are
# captured with their colours (tmux capture-pane -e) and drawn to PNG by
# tools/ansi_png.py with a VGA console font.
#
#   tools/screenshot.sh [PATH_TO_KIVO]
#
# Without a path, a release kivo is built in build/release first. Writes
# docs/images/main-screen.png and docs/images/help-box.png. Needs tmux,
# python3 and a console font (Debian: console-setup-linux); FONT=path picks
# another PSF font.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
font="${FONT:-/usr/share/consolefonts/FullGreek-VGA16.psf.gz}"
[ -f "$font" ] || { echo "no console font $font (Debian: apt-get install console-setup-linux)" >&2; exit 1; }
for tool in tmux python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

if [ $# -ge 1 ]; then
  kivo="$(realpath "$1")"
else
  cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF >/dev/null
  cmake --build "$here/build/release" --target kivo >/dev/null
  kivo="$here/build/release/src/app/kivo"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-shot.XXXXXX")"
socket="kivo-shot-$$"
tm() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

# The sample drive: a few directories and files with fixed dates.
drive="$work/drive"
mkdir -p "$drive"/{DOCS/LETTERS,GAMES/CHESS,MAIL,SRC/KIVO,UTILS}
printf 'kivo sample drive\r\n' >"$drive/README.TXT"
printf '@echo off\r\n' >"$drive/AUTOEXEC.BAT"
printf 'FILES=30\r\nBUFFERS=20\r\n' >"$drive/CONFIG.SYS"
head -c 23456 /dev/zero >"$drive/COMMAND.COM"
head -c 4096 /dev/zero >"$drive/GAMES.ZIP"
head -c 1234 /dev/zero >"$drive/NOTES.ARC"
head -c 812 /dev/zero >"$drive/TODO.TXT"
find "$drive" -exec touch -d '1989-06-14 10:30' {} +

wait_for() {
  local text="$1" end=$((SECONDS + 15))
  while ((SECONDS <= end)); do
    tm capture-pane -p -t shot | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "kivo did not show '$text'" >&2
  exit 1
}

tm start-server \; set -g default-terminal tmux-256color \; \
  new-session -d -s shot -x 80 -y 25 -c "$drive" \
  "env -i HOME='$work' PATH='$PATH' TERM=tmux-256color LANG=C.UTF-8 KIVO_DRIVE_C='$drive' '$kivo'"
wait_for '[Dir Files]'
wait_for 'README.TXT'
sleep 1
mkdir -p "$here/docs/images"
tm capture-pane -e -p -N -t shot >"$work/main.ans"
tm send-keys -t shot F1
wait_for 'COMMAND LINE'
sleep 0.5
tm capture-pane -e -p -N -t shot >"$work/help.ans"
tm send-keys -t shot F10

python3 "$here/tools/ansi_png.py" "$font" "$work/main.ans" "$here/docs/images/main-screen.png"
python3 "$here/tools/ansi_png.py" "$font" "$work/help.ans" "$here/docs/images/help-box.png"
echo "wrote docs/images/main-screen.png and docs/images/help-box.png"
