#!/usr/bin/env bash
# Peak memory of lullwick-report on a big saved listing, against the listing's size.
# Usage: bench/memory_big_listing.sh [MEGABYTES] [BUILD_DIR]   (defaults: 200, build/default)
# Prints the peak resident size of `summary --input` and `details --input` and its
# ratio to the file's size; exits 1 when a ratio is above 4.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes="${1:-200}"
build="${2:-build/default}"
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 2; }
source bench/big_listing.sh "$build" "$megabytes"
size=$(stat -c %s "$listing")
printf 'listing: %s bytes\n' "$size"

status=0
for command in summary details; do
  /usr/bin/time -f '%M %e' -o "$work/time" "$report" "$command" --input "$listing" >/dev/null
  read -r peak_kb seconds <"$work/time"
  ratio=$(awk -v p="$peak_kb" -v s="$size" 'BEGIN { printf "%.2f", p * 1024 / s }')
  printf '%-8s peak %8d KB  %5.2fx the listing  %6s s\n' "$command" "$peak_kb" "$ratio" "$seconds"
  if awk -v r="$ratio" 'BEGIN { exit !(r > 4) }'; then status=1; fi
done
exit $status
