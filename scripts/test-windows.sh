#!/usr/bin/env bash
# Builds the Windows plug-in, the console and the Windows tests into build-windows/ and runs the tests
# under Wine: in the build tree's own prefix (made on first use), on a private Xvfb for what opens
# windows, with message boxes off. Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh --target all

run="$PWD/build-windows/wine-run"
state="$(mktemp -d)"
xvfb=""
cleanup() {
  "$run" --server -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$state"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$state/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$state/display" ] && break
  sleep 0.1
done
if [ ! -s "$state/display" ]; then
  echo "test-windows: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$state/display")"
export ZQ_NO_DIALOGS=1

# One wineserver for the whole run, so that every test program finds Wine started; its services are
# started here with no terminal, so that none of them holds a test's output open.
start=$(date +%s)
"$run" --server -p </dev/null >/dev/null 2>&1
"$run" wineboot </dev/null >/dev/null 2>&1
echo "test-windows: Wine ready on $DISPLAY after $(($(date +%s) - start)) s"
ctest --test-dir build-windows --output-on-failure -j "${ZQ_JOBS:-$(nproc)}" --timeout 300
