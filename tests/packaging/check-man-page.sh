#!/usr/bin/env bash
# The manual page of lullwick-report renders without a warning, and describes every
# command and option that the program's own usage text names, each in its own entry.
# Usage: check-man-page.sh MAN_PAGE LULLWICK_REPORT WORK_DIR
set -euo pipefail
page=$1 program=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

groff -ww -man -z "$page" 2>"$work/groff.txt"
[[ ! -s $work/groff.txt ]] || { cat "$work/groff.txt" >&2; fail "groff warns about $page"; }
MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/man.txt"
[[ ! -s $work/man.txt ]] || { cat "$work/man.txt" >&2; fail "man warns about $page"; }
grep -q '^NAME' "$work/page.txt" || fail "man -l rendered no NAME section"

# Rendered wide, so that no name is hyphenated or broken across lines.
groff -man -Tutf8 -P-cbou -rLL=300n -rHY=0 "$page" >"$work/wide.txt"
"$program" --help >"$work/help.txt"
# Commands: the lines under "Commands:"; options: those the Options lines start with and
# those in brackets after a command.
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' "$work/help.txt")
options=$( {
  sed -n '/^Options:/,/^$/p' "$work/help.txt" | grep -oE -- '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--?[a-z][a-z-]*'
  sed -n '/^Commands:/,/^$/p' "$work/help.txt" | grep -oE -- '\[--[a-z-]+' | tr -d '['
} | sort -u)
[[ -n $commands && -n $options ]] || fail "could not read commands and options from --help"
missing=()
# Each has its own entry: a paragraph tag such as "summary", "--input FILE" or "-h, --help".
for word in $commands $options; do
  grep -qE -- "^ {7}([^ ]+, )*$word(,| |\$)" "$work/wide.txt" || missing+=("$word")
done
((${#missing[@]} == 0)) || fail "the manual page does not describe: ${missing[*]} (add them to $page)"
echo "renders cleanly and covers:" $commands $options
