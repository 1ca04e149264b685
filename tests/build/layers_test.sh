#!/bin/bash
# The layers as the build holds them, as docs/design.md draws them and as the
# sources include each other: one graph.
#   layers_test.sh SOURCE_DIR LAYER_GRAPH
# LAYER_GRAPH is the build's layer_graph.txt ("layer: the layers it may use").
# Checks that the graph in docs/design.md (the ```layers block) is the
# build's, that every #include "folder/..." of src/<layer>/ names the layer
# itself or one it may use (src/app/main.cpp is the program, which may also
# use the terminal), that no include climbs with "..", that only the host and
# the terminal include the operating system's headers and only the terminal
# curses.
set -u
src_dir=$1
graph=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# "layer: a b c" lines, uses sorted, from the build and from the design notes.
normalise() {
  while IFS=: read -r layer uses; do
    layer=$(echo "$layer" | tr -d ' ')
    [ -z "$layer" ] && continue
    echo "$layer: $(echo $uses | tr ' ' '\n' | grep -v '^$' | sort | tr '\n' ' ' | sed 's/ $//')"
  done | sort
}
built=$(normalise < "$graph")
drawn=$(awk '/^```layers$/ {on = 1; next} /^```/ {on = 0} on' "$src_dir/docs/design.md" | grep -v '^program' | normalise)
[ -n "$drawn" ] || fail "docs/design.md has no \`\`\`layers block"
if [ "$built" != "$drawn" ]; then
  fail "docs/design.md draws another graph than the build holds"
  diff <(echo "$drawn") <(echo "$built") | sed 's/^/  /'
fi

uses_of() { echo "$built" | awk -F': ' -v l="$1" '$1 == l {print $2}'; }

for dir in "$src_dir"/src/*/; do
  layer=$(basename "$dir")
  allowed=" $layer $(uses_of "$layer") "
  for file in "$dir"*.h "$dir"*.cpp; do
    [ -e "$file" ] || continue
    name=${file#"$src_dir"/}
    file_allowed=$allowed
    [ "$name" = "src/app/main.cpp" ] && file_allowed="$allowed terminal "
    while IFS= read -r line; do
      target=$(echo "$line" | sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/')
      case "$target" in
        *..*) fail "$name climbs out of its folder: #include \"$target\""; continue ;;
        */*) ;;
        *) fail "$name: #include \"$target\" names no layer"; continue ;;
      esac
      folder=${target%%/*}
      case "$file_allowed" in
        *" $folder "*) ;;
        *) fail "$name (layer $layer) includes $target: $layer may not use $folder" ;;
      esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
    if [ "$layer" != host ] && [ "$layer" != terminal ]; then
      grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|dirent|poll|signal|termios|spawn|curses|ncurses|term)\.h>|<sys/' "$file" |
        while IFS= read -r hit; do echo "FAIL: $name reaches the operating system outside host and terminal: $hit"; done | grep . && failures=$((failures + 1))
    fi
    if [ "$layer" != terminal ]; then
      grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<n?curses' "$file" | grep -q . && fail "$name includes curses"
    fi
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures problem(s)"
  exit 1
fi
echo "layers: the build, docs/design.md and the includes agree"
