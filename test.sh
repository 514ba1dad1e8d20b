#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL cluster and runs every test offscreen.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${ZORBIX_BUILD_DIR:-$here/build}

pgdir=$(mktemp -d /tmp/zorbix-pg.XXXXXX)
pgport=$(( 20000 + RANDOM % 20000 ))
trap '"$here/scripts/pg-cluster.sh" stop "$pgdir"; rm -rf "$pgdir"' EXIT
"$here/scripts/pg-cluster.sh" start "$pgdir" "$pgport"

export ZORBIX_TEST_PG="host=127.0.0.1;port=$pgport;user=postgres;dbname=postgres"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
