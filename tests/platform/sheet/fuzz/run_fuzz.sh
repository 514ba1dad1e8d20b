#!/usr/bin/env bash
# Builds the fuzz targets with clang and the address and undefined-behaviour sanitizers (in
# $FUZZ_BUILD, default build-fuzz) and runs the three at once for SECONDS each (default 150), on seed
# corpora of the test workbooks and of their XML parts. Findings are written to
# tests/platform/sheet/fuzz/crashers; each target's log to $FUZZ_BUILD/fuzz_<target>.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../../.." && pwd)"
seconds="${1:-150}"
build="${FUZZ_BUILD:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -G Ninja -DZORBIX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" fuzz_sheet_xls fuzz_sheet_xlsx fuzz_sheet_xlsx_parts
mkdir -p "$root/tests/platform/sheet/fuzz/crashers"
seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
/usr/bin/python3 "$root/tests/platform/sheet/fixtures/make_python.py" "$seeds"
cp "$root"/tests/platform/sheet/fixtures/*.xls* "$seeds/"
for kind in xls xlsx xlsx_parts; do
    mkdir -p "$build/corpus_$kind"
done
cp "$seeds"/*.xls "$build/corpus_xls/"
cp "$seeds"/*.xlsx "$build/corpus_xlsx/"
# the parts seeds: a first byte naming the part (sheet, shared strings, workbook, styles), then its XML
/usr/bin/python3 - "$seeds" "$build/corpus_xlsx_parts" <<'PY'
import os, sys, zipfile
seeds, out = sys.argv[1], sys.argv[2]
for name in os.listdir(seeds):
    if not name.endswith(".xlsx"):
        continue
    try:
        z = zipfile.ZipFile(os.path.join(seeds, name))
    except zipfile.BadZipFile:
        continue
    for part in z.namelist():
        kind = 0 if "worksheets/" in part else 1 if "sharedStrings" in part else 2 if part.endswith("workbook.xml") \
            else 3 if part.endswith("styles.xml") else None
        if kind is not None:
            with open(os.path.join(out, "%s_%s" % (name, part.replace("/", "_"))), "wb") as f:
                f.write(bytes([kind]) + z.read(part))
PY
for kind in xls xlsx xlsx_parts; do
    "$build/tests/platform/sheet/fuzz/fuzz_sheet_$kind" "$build/corpus_$kind" -max_total_time="$seconds" -max_len=65536 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/tests/platform/sheet/fuzz/crashers/${kind}_" >"$build/fuzz_$kind.log" 2>&1 &
done
status=0
for job in $(jobs -p); do
    wait "$job" || status=1
done
for kind in xls xlsx xlsx_parts; do
    echo "== $kind"
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" "$build/fuzz_$kind.log" || true
done
exit $status
