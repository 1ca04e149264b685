#!/usr/bin/env bash
# The manual page renders without a warning, has its sections, and names
# every option and environment variable that `kivo --help` lists.
#
# Usage: man_page_test.sh PATH_TO_KIVO SOURCE_DIR
set -u
KIVO="${1:?usage: man_page_test.sh PATH_TO_KIVO SOURCE_DIR}"
PAGE="${2:?usage: man_page_test.sh PATH_TO_KIVO SOURCE_DIR}/doc/kivo.1"
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

warnings="$(groff -ww -z -man "$PAGE" 2>&1)" || fail "groff failed on $PAGE"
[ -z "$warnings" ] || fail "groff warns: $warnings"

# One very long line per paragraph: no line breaks or hyphens inside a word.
text="$(groff -man -Tascii -P-cbu -rLL=2000n "$PAGE" 2>/dev/null)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "no section $section"
done

help="$(env -i "$KIVO" --help)" || fail "kivo --help failed"
# Options: /25 /CO ..., +ABC...XYZ, +DRIVES, --list-names, -h ...; words
# such as Up/Down are not options (the slash follows a letter).
mapfile -t options < <(grep -oP '(?<![\w/-])(--[a-z][a-z-]*[a-z]|-[hV]\b|/[0-9A-Z]{1,2}\b|\+[A-Z.]{2,})' <<<"$help" | sort -u)
# Environment variables: the first word of each line under "Environment:".
mapfile -t variables < <(sed -n '/^Environment:/,/^$/p' <<<"$help" | grep -oP '^  \K[A-Z_]{3,}( \.\. [A-Z_]+)?' |
                         tr ' ' '\n' | grep -v '^\.\.$' | grep -v '^$')
[ "${#options[@]}" -ge 10 ] || fail "only ${#options[@]} options found in --help: ${options[*]}"
[ "${#variables[@]}" -ge 6 ] || fail "only ${#variables[@]} variables found in --help: ${variables[*]}"
for word in "${options[@]}" "${variables[@]}"; do
  grep -qF -- "$word" <<<"$text" || fail "--help lists $word; the manual page does not"
done

echo "checked ${#options[@]} options and ${#variables[@]} variables: ${options[*]} ${variables[*]}"
[ "$FAILURES" -eq 0 ] && echo "PASS" || { echo "$FAILURES failure(s)"; exit 1; }
