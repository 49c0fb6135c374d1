#!/bin/sh
# Runs the SDK compatibility suite against the data server built in BUILD_DIR; further
# arguments go to Vitest (the test command adds its reporters).
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [vitest options...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)/bin/pocketbase
shift
if [ ! -x "$bin" ]; then
  echo "no data server at $bin (build the pocketbase target first)" >&2
  exit 2
fi
web="$here/../../web/node_modules"
if [ ! -x "$web/.bin/vitest" ]; then
  echo "web/node_modules is missing: run npm ci in web/" >&2
  exit 2
fi
cd "$here/sdk"
QZ_SERVER_BIN="$bin" exec "$web/.bin/vitest" run --config vitest.config.mjs "$@"
