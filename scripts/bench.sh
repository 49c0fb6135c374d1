#!/usr/bin/env bash
# Builds what the benchmarks need (the data server, its benches and the program in Release, in
# build/rel, and the pages), runs every benchmark that measures its figures against a floor, server and page, one
# after another, and prints one table: each figure, its floor measured in the same run, their
# ratio, the goal and whether it is met. Never part of scripts/test.sh.
#   scripts/bench.sh [--write] [NAME...]
# --write also writes the table to docs/performance.md with the machine's cores and load; take
# that run on a quiet machine. NAME picks benchmarks by name (qz_server_bench, till, ...).
# BENCH_BUILD names another build folder (a test build's figures are not the Release ones).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rel="${BENCH_BUILD:-$root/build/rel}"
# The page benches run from web/, so a folder named from where the script was called is made absolute.
mkdir -p "$rel" && rel="$(cd "$rel" && pwd)"
write=0
if [ "${1:-}" = "--write" ]; then
  write=1
  shift
fi

# Server benches (build/rel/server/NAME ARGS) and page benches (web/tests/bench/NAME.bench.ts).
server_benches=(qz_server_bench qz_server_bench_reports qz_server_bench_pay_held
  qz_server_bench_stock qz_server_bench_orders qz_server_bench_clear_db qz_server_bench_erp
  qz_server_bench_cash qz_server_bench_checkout qz_server_bench_realtime)
# The last three: a server terminal's start in the real program, the till's heap over a day of
# sales, and a sale's cost on the other retail tills.
page_benches=(till kiosk heldOrders kdsLive kitchenPrint startup tillMemory retailTills)
wanted() {
  local name=$1 n
  shift
  [ $# -eq 0 ] && return 0
  for n in "$@"; do [ "$n" = "$name" ] && return 0; done
  return 1
}

for n in "$@"; do
  wanted "$n" "${server_benches[@]}" "${page_benches[@]}" || {
    echo "[bench] no bench named $n; the benches: ${server_benches[*]} ${page_benches[*]}" >&2
    exit 2
  }
done

"$root/scripts/setup.sh"
# The pages first: the program embeds them, and configuring asks for them.
echo "[bench] pages"
(cd "$root/web" && npm run --silent build >/dev/null) || { echo "[bench] page build failed"; exit 1; }
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
if [ ! -f "$rel/build.ninja" ]; then
  cmake -S "$root" -B "$rel" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENZO_TEST_BUILD=ON >/dev/null
fi
echo "[bench] building in $rel"
# pipefail carries a failing build or bench through the filters; grep printing nothing must not fail.
if ! cmake --build "$rel" --target pocketbase quenzo "${server_benches[@]}" -- -j"${BENCH_JOBS:-$(nproc)}" |
  { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }; then
  echo "[bench] build failed"
  exit 1
fi

logs="$rel/bench-logs"
rm -rf "$logs"
mkdir -p "$logs"
# A --write run waits (up to five minutes) for the load of its own build to pass.
if [ "$write" -eq 1 ]; then
  for _ in $(seq 60); do
    awk '{ exit !($1 < 2) }' /proc/loadavg && break
    sleep 5
  done
fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
failed=()
for name in "${server_benches[@]}"; do
  wanted "$name" "$@" || continue
  echo "== $name"
  "$rel/server/$name" 2>&1 | tee "$logs/$name.log" || failed+=("$name")
done
for name in "${page_benches[@]}"; do
  wanted "$name" "$@" || continue
  echo "== $name.bench.ts"
  (cd "$root/web" && QUENZO_PB_BIN="$rel/bin/pocketbase" QUENZO_BIN="$rel/bin/quenzo" \
    npx vitest run --config vitest.bench.config.ts "tests/bench/$name.bench.ts") 2>&1 |
    tee "$logs/$name.log" | { grep -E '^\[(bench|figure)\]|FAIL|Error' || true; } || failed+=("$name")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
machine="$(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), load average $load_before before and $load_after after, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD)"
table=(node "$root/scripts/bench-table.mjs" "$logs"/*.log --machine "$machine")
[ "$write" -eq 1 ] && table+=(--write "$root/docs/performance.md")
"${table[@]}"
echo "$machine"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "[bench] failed to run: ${failed[*]}"
  exit 1
fi
