#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without errors, warnings or hints.
# Usage: check-desktop-entry.sh DESKTOP_FILE
set -euo pipefail
output=$(desktop-file-validate "$1" 2>&1) || { echo "$output" >&2; echo "FAIL: $1 is not a valid desktop entry" >&2; exit 1; }
if [[ -n $output ]]; then
  echo "$output" >&2
  echo "FAIL: desktop-file-validate has remarks on $1" >&2
  exit 1
fi
echo "valid: $1"
