#!/usr/bin/env bash
# Builds the pages and the native programs into BUILD_DIR (default build/app); BUILD_JOBS caps
# the compile jobs (default: one per core).
#   scripts/build.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build/app}"
shift || true

"$root/scripts/setup.sh"

echo "[build] pages"
(cd "$root/web" && npm run --silent build >/dev/null)

echo "[build] native programs in $build_dir"
# A fresh build with its tests takes about 5 GiB (objects with debug information, the compile
# cache, the package test); on a fuller disk the link fails late and obscurely, so say it first.
mkdir -p "$build_dir"
free_kib=$(df -Pk "$build_dir" | awk 'NR == 2 { print $4 }')
if [ "${free_kib:-0}" -lt $((6 * 1024 * 1024)) ]; then
  echo "[build] warning: only $((free_kib / 1024)) MiB free where $build_dir lies; a full build needs about 6 GiB" >&2
fi
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
# Paths hashed relative to the build folder, so a second build tree at the same depth (the update
# key's test build) reuses these objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
else
  cmake "$build_dir" "$@" >/dev/null
fi
# The progress lines are dropped; a failing compile still fails the build (pipefail), and grep
# finding nothing to print must not.
if ! cmake --build "$build_dir" -- -j"${BUILD_JOBS:-$(nproc)}" | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }; then
  echo "[build] the native build failed" >&2
  exit 1
fi
