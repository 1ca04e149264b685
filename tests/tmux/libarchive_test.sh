#!/usr/bin/env bash
# Tarballs and their kin in a real terminal (tmux, 80x25): ENTER on a .GZ that
# holds only text goes to the pager; on a tarball it opens the archive window
# with the members' own names, a name's escape bytes shown as glyphs and never
# acted on; ESC gives the main screen back exactly; kivo --list prints the
# same lines for a 7z and a RAR.
#
# Usage: libarchive_test.sh PATH_TO_KIVO
set -u
KIVO="$(realpath "${1:?usage: libarchive_test.sh PATH_TO_KIVO}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

drive="$WORK_DIR/drive"
mkdir -p "$drive" "$WORK_DIR/src/pkg-1.0/src/parser"
echo "plain words in a gzip" | gzip >"$drive/notes.gz"
head -c 300 /dev/zero | tr '\0' g >"$WORK_DIR/src/pkg-1.0/src/parser/grammar.y"
echo "read me" >"$WORK_DIR/src/pkg-1.0/README"
# A name that clears the screen and sets the title if its bytes reached the terminal.
printf 'x' >"$WORK_DIR/src/pkg-1.0/"$'\e[2J\e]2;owned\a'
(cd "$WORK_DIR/src" && tar -czf "$drive/pkg-1.0.tar.gz" pkg-1.0)
(cd "$WORK_DIR/src" && 7z a -bd -y "$WORK_DIR/pkg.7z" pkg-1.0 >/dev/null)

tmux_start 80 25
tmux_type C-l
tmux_run "cd '$drive'; '$KIVO'; echo \"EXIT=\$?\""
check "kivo starts with the files listed" wait_for 'NOTES.GZ' 15
tmux_type Tab
sleep 0.3
main_screen="$(screen_text | head -n 24)"

tmux_type Down  # past KIVOTREE.LST to NOTES.GZ: no archive inside
sleep 0.2
tmux_type Enter
check "a .GZ of text goes to the pager" wait_for "$drive/notes.gz" 10
tmux_type y  # less asks whether to show a binary file: yes, then leave it
sleep 0.3
tmux_type q
check "q returns to kivo" wait_for 'Dir Files' 5
sleep 0.3

tmux_type Down
sleep 0.2
tmux_type Enter  # the tarball's alias ends in .GZ
check "ENTER on the tarball opens the window" wait_for 'Reg_Size      Method       Packed    Saved' 5
check "members by their own names" wait_for 'grammar.y            300    gzip        in stream     n/a' 5
check "README too" wait_for 'README                 8    gzip' 5
check "the escape byte shows as its glyph" wait_for '←[2J←]2;owne           1    gzip' 5
check "and did nothing: the frame still stands" wait_for 'E>xtract F>loppy' 2
check "the title was not set" test "$(pane_format '#{pane_title}')" != owned
tmux_type Escape
check "ESC closes the window" wait_gone 'Reg_Size' 5
sleep 0.3
check "the main screen is back exactly" test "$(screen_text | head -n 24)" = "$main_screen"
tmux_type F10
check "F10 ends kivo" wait_for 'EXIT=0' 5

tmux_type C-l
tmux_run "'$KIVO' --list '$WORK_DIR/pkg.7z' | cat -v; echo \"LIST=\${PIPESTATUS[0]}\""
check "--list on a 7z" wait_for 'grammar.y            300    7-Zip         unknown     n/a' 5
check "its exit status" wait_for 'LIST=0' 5
tmux_run "'$KIVO' --list '$here/../archive/data/stored.rar5'"
check "--list on a RAR5" wait_for 'NOTES.TXT             57    RAR5          unknown     n/a' 5
finish
