#!/usr/bin/env bash
# Runs every test: native unit tests (ctest), page unit tests (Vitest), the data server's SDK
# suite, page end-to-end tests (Playwright in Chromium) and the real-app smoke test under Xvfb.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/ci"
results="$build_dir/test-results"

"$root/scripts/build.sh" "$build_dir" -DQUENZO_TEST_BUILD=ON -DQUENZO_BUILD_TESTS=ON || { echo "build failed"; exit 1; }
mkdir -p "$results"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

passed=0
failed=0
failures=()
# count SUITE PASSED FAILED
count() {
  passed=$((passed + $2))
  failed=$((failed + $3))
  [ "$3" -eq 0 ] || failures+=("$1")
}

echo "== native unit tests (ctest)"
ctest --test-dir "$build_dir" -j"$(nproc)" --output-on-failure --timeout 300 \
  --output-junit "$results/ctest.xml" >"$results/ctest.log" 2>&1
ctest_rc=$?
tail -n 30 "$results/ctest.log" | grep -vE '^\s*[0-9]+/[0-9]+ Test' || true
total=$(grep -oE 'tests failed out of [0-9]+' "$results/ctest.log" | grep -oE '[0-9]+$' || echo 0)
bad=$(grep -oE '[0-9]+ tests failed' "$results/ctest.log" | grep -oE '^[0-9]+' || echo 0)
[ "$ctest_rc" -eq 0 ] || [ "$bad" -gt 0 ] || bad=1
count ctest $((total - bad)) "$bad"

# vitest_suite NAME ARGS...: runs Vitest with a JSON report and counts its tests.
vitest_suite() {
  local name=$1
  shift
  local report="$results/$name.json"
  rm -f "$report"
  "$@" --reporter=default --reporter=json --outputFile="$report"
  local rc=$?
  if [ -f "$report" ]; then
    local p f
    p=$(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests)' "$report")
    f=$(node -e 'const r=require(process.argv[1]);console.log(r.numFailedTests)' "$report")
    [ "$rc" -eq 0 ] || [ "$f" -gt 0 ] || f=1
    count "$name" "$p" "$f"
  else
    count "$name" 0 1
  fi
}

echo "== page unit tests (Vitest)"
(cd "$root/web" && npx prettier --check . ../README.md ../DEVELOPERS.md >/dev/null) || { echo "prettier: files need formatting"; count prettier 0 1; }
vitest_suite vitest bash -c "cd '$root/web' && npx vitest run \"\$@\"" _

if [ -x "$root/server/tests/run_sdk_tests.sh" ]; then
  echo "== data server SDK suite"
  (cd "$root/web" && npm run --silent sdk:typecheck) || { echo "tsc: the SDK suites have type errors"; count sdk-tsc 0 1; }
  (cd "$root/web" && npm run --silent sdk:format:check >/dev/null) || { echo "prettier: SDK suite files need formatting"; count sdk-prettier 0 1; }
  vitest_suite sdk "$root/server/tests/run_sdk_tests.sh" "$build_dir"
fi

echo "== page end-to-end tests (Playwright, Chromium)"
vitest_suite e2e bash -c "cd '$root/web' && npm run --silent e2e -- \"\$@\"" _

echo "== real-app smoke test (Xvfb)"
vitest_suite smoke bash -c "cd '$root/web' && QUENZO_BIN='$build_dir/bin/quenzo' QUENZO_SMOKE_OUT='$results' npx vitest run --config vitest.smoke.config.ts \"\$@\"" _

echo
if [ "${#failures[@]}" -gt 0 ]; then echo "failing suites: ${failures[*]}"; fi
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
