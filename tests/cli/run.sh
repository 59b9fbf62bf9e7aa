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
# The files --help promises, and nothing else.
promised=$("$vornesk" --help | sed -n '/^generate ПРОЕКТ/,/дисплей не нужен/p' | grep -o '[a-z_0-9]*\.[ch]\b' | sort -u)
[ -n "$promised" ] && [ "$(ls "$work/out" | sort)" = "$promised" ] || fail "generate did not write the files --help names"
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
"$vornesk" solve --device f103 --hse 8 --sysclk 72 --usb >"$work/solve" || fail "solve exits with $?"
grep -q '^1\. точно: SYSCLK 72 МГц' "$work/solve" || fail "solve does not print the 72 MHz setting first"
"$vornesk" solve --device f103 --hsi --sysclk 72 --project "$work/solved.vornesk" >/dev/null 2>"$work/err"
[ $? -eq 1 ] || fail "an impossible goal does not exit with 1"
grep -q '64 МГц' "$work/err" || fail "an impossible goal does not say why"
[ ! -e "$work/solved.vornesk" ] || fail "an impossible goal wrote the project"
"$vornesk" solve --device f103 --hse 10 --sysclk 72 >/dev/null 2>&1
[ $? -eq 2 ] || fail "an HSE off the list does not exit with 2"
"$vornesk" solve --device f100 --hse 8 --sysclk 24 --project "$work/solved.vornesk" >/dev/null ||
  fail "solve --project exits with $?"
"$vornesk" generate "$work/solved.vornesk" -o "$work/solved-out" >/dev/null || fail "the solved project does not generate"
grep -q 'RCC_CFGR_PLLMULL3;' "$work/solved-out/clock.c" || fail "the solved project's InitClk does not multiply by 3"
echo "command line: all checks passed"
