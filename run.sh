#!/usr/bin/env bash
# The main job: build if needed, prepare $ZORBIX_HOME with the demo database's folders and a
# sample workbook, and start the launcher with the module open.
# With -h or --help it only lists the launcher's options: nothing is installed, built or written.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${ZORBIX_BUILD_DIR:-$here/build}
for arg in "$@"; do
  case "$arg" in
    -h|--help)
      echo "./run.sh [options]: builds if needed, prepares \$ZORBIX_HOME and starts the launcher with the options."
      if [ -x "$build/launcher" ]; then
        echo
        exec "$build/launcher" --help
      fi
      echo "The launcher's options are listed here once it is built (./run.sh or scripts/build.sh)."
      exit 0 ;;
  esac
done
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
export ZORBIX_HOME=${ZORBIX_HOME:-$HOME/Zorbix}
mkdir -p "$ZORBIX_HOME/Version" "$ZORBIX_HOME/Data" "$ZORBIX_HOME/Tolm/nm/wrk" "$ZORBIX_HOME/Muestras"
/usr/bin/python3 "$here/scripts/make-sample.py" >/dev/null
"$build/launcher" --module "$build/CNmQorva.yfrt" "$@"
