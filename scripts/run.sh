#!/usr/bin/env bash
# Builds and starts Quenzo as a server terminal. Without a display it runs under a virtual one
# (Xvfb with a small window manager) so the window is real and maximized. The build is the
# program, the data server and the pages, not the test programs (scripts/test.sh builds those).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/app"
started=$SECONDS
"$root/scripts/build.sh" "$build_dir" -DQUENZO_BUILD_TESTS=OFF
built=$((SECONDS - started))
# Set-up, pages and programs: on a fresh clone with an empty compile cache, the wait before the window.
echo "[run] built in $((built / 60)) min $((built % 60)) s"

# Chromium's sandbox refuses to run as root; only then is it turned off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

state_home="${XDG_STATE_HOME:-$HOME/.local/state}"
echo "[run] log file: $state_home/com.dorvask.quenzo/logs/quenzo.log"
echo "[run] the data root is printed in the log's \"[paths] root=\" line"

if [ -z "${DISPLAY:-}" ]; then
  display=":$(( (RANDOM % 400) + 100 ))"
  echo "[run] no display: starting Xvfb on $display"
  Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  trap 'kill $wm_pid $xvfb_pid 2>/dev/null || true' EXIT
fi
"$build_dir/bin/quenzo"
