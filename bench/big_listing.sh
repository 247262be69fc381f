# Sourced by the benchmarks that run lullwick-report on a big saved listing: checks that
# the build has the program, makes a throw-away folder (removed on exit) and a listing of
# about MEGABYTES in it. Sets `report`, `work` and `listing`.
# Usage (from the project folder): source bench/big_listing.sh BUILD_DIR MEGABYTES
report="$1/src/cli/lullwick-report"
[[ -x "$report" ]] || { echo "build lullwick-report first ($report not found)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
listing="$work/listing.txt"
python3 bench/make_listing.py "$listing" "$2"
