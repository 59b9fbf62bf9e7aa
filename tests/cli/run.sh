#!/usr/bin/env bash
# The program as a process, the way a build or CI calls it: no display at all
# (with the X platform forced, a window would fail at once), exit codes, and
# nothing written when the project is bad.
set -uo pipefail
vornesk=$1
project=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=xcb
fail() { echo "FAIL: $*"; exit 1; }

"$vornesk" --help >"$work/help" || fail "--help exits with $?"
grep -q 'generate ПРОЕКТ' "$work/help" || fail "--help does not show generate"
[ "$("$vornesk" --version)" = "vornesk $3" ] || fail "--version"

"$vornesk" generate "$project" -o "$work/out" >/dev/null || fail "generate exits with $?"
[ "$(ls "$work/out" | wc -l)" -eq 7 ] || fail "generate did not write seven files"
head -n 1 "$work/out/clock.c" | grep -q "$(basename "$project")" || fail "first line does not name the project"
"$vornesk" generate "$project" -o "$work/out" --check >/dev/null || fail "--check of fresh files exits with $?"
echo '// edited' >>"$work/out/usart.c"
"$vornesk" generate "$project" -o "$work/out" --check >/dev/null
[ $? -eq 1 ] || fail "--check of an edited file does not exit with 1"

printf '{ "format": "vornesk-project", "version": 9 }' >"$work/bad.vornesk"
"$vornesk" generate "$work/bad.vornesk" -o "$work/bad-out" >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "a bad project does not exit with 2"
grep -q 'version' "$work/err" || fail "the message does not name the key"
[ ! -e "$work/bad-out" ] || fail "a bad project wrote something"
"$vornesk" generate >/dev/null 2>&1
[ $? -eq 2 ] || fail "a missing argument does not exit with 2"
echo "command line: all checks passed"
