#!/usr/bin/env bash
# The main job: build if needed, prepare $ZORBIX_HOME with the demo database's folders and a
# sample workbook, and start the launcher with the module open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build=${ZORBIX_BUILD_DIR:-$here/build}
export ZORBIX_HOME=${ZORBIX_HOME:-$HOME/Zorbix}
mkdir -p "$ZORBIX_HOME/Version" "$ZORBIX_HOME/Data" "$ZORBIX_HOME/Tolm/nm/wrk" "$ZORBIX_HOME/Muestras"
/usr/bin/python3 "$here/scripts/make-sample.py" >/dev/null
"$build/launcher" --module "$build/CNmQorva.yfrt" "$@"
