#!/usr/bin/env bash
# Builds the fuzz targets with clang (in $FUZZ_BUILD, default build-fuzz) and runs each for SECONDS
# (default 150) on a seed corpus of the test workbooks. Findings are written to tests/sheet/fuzz/crashers.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
seconds="${1:-150}"
build="${FUZZ_BUILD:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -G Ninja -DZORBIX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" fuzz_sheet_xls fuzz_sheet_xlsx
mkdir -p "$root/tests/sheet/fuzz/crashers"
seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
/usr/bin/python3 "$root/tests/sheet/fixtures/make_python.py" "$seeds"
cp "$root"/tests/sheet/fixtures/*.xls* "$seeds/"
for kind in xls xlsx; do
    corpus="$build/corpus_$kind"
    mkdir -p "$corpus"
    cp "$seeds"/*."$kind" "$corpus/"
    "$build/tests/sheet/fuzz/fuzz_sheet_$kind" "$corpus" -max_total_time="$seconds" -max_len=65536 \
        -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$root/tests/sheet/fuzz/crashers/${kind}_" -print_final_stats=1
done
