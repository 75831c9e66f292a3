#!/usr/bin/env bash
# What the stand-alone window costs while it only shows: the program with its window open and audio
# running on a dummy JACK server, its CPU time over a span (default 10 s) from /proc/PID/stat, beside
# the same host without a window (qorv --live on the same server), which does the same audio work.
#   scripts/idle-cost.sh [SECONDS]
# Needs Xvfb and jackd (scripts/setup.sh). As root it takes a /dev/shm of its own, so that no other
# JACK server of the machine becomes the first driver.
set -euo pipefail
cd "$(dirname "$0")/.."
span="${1:-10}"
if [ "$(id -u)" -eq 0 ] && [ -z "${QORV_IDLE_PRIVATE:-}" ]; then
  exec env QORV_IDLE_PRIVATE=1 unshare --mount --propagation private -- "$0" "$@"
fi
if [ -n "${QORV_IDLE_PRIVATE:-}" ]; then
  mount -t tmpfs -o mode=1777 tmpfs /dev/shm
fi
cmake -S . -B build >/dev/null && cmake --build build -j4 --target qorv >/dev/null
program="$PWD/build/host/qorv"

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
server="qorvidle$$"
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 480 -C 2 -P 4 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do compgen -G "/dev/shm/jack_${server}_*" >/dev/null && break; sleep 0.1; done
# No ALSA device: an empty configuration of our own keeps ALSA's probing short.
touch "$scratch/.asoundrc"
export HOME="$scratch" ZQ_NO_DIALOGS=1

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# CPU time of process $1 over the span, in percent of one core.
measure() {
  local pid="$1" before after hz
  hz="$(getconf CLK_TCK)"
  before="$(ticks "$pid")"
  sleep "$span"
  after="$(ticks "$pid")"
  awk -v d="$((after - before))" -v hz="$hz" -v s="$span" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}
# Waits until the program's JACK client has registered its ports.
await_client() {
  for _ in $(seq 200); do
    JACK_DEFAULT_SERVER="$server" jack_lsp 2>/dev/null | grep -q '^qorv' && return 0
    sleep 0.1
  done
  echo "idle-cost: the program did not reach the JACK server; what it said:" >&2
  cat "$scratch"/*.log >&2
  return 1
}

"$program" >"$scratch/window.log" 2>&1 &
window=$!
pids+=("$window")
await_client
sleep 2  # past the start-up's own work
windowCost="$(measure "$window")"
kill "$window"
wait "$window" || true

"$program" --live >"$scratch/live.log" 2>&1 &
live=$!
pids+=("$live")
await_client
sleep 2
liveCost="$(measure "$live")"

echo "Over ${span} s on a dummy JACK server (48000 Hz, 480 frames a block), one instance:"
echo "  the window open:            ${windowCost} % of one core"
echo "  the same host, no window:   ${liveCost} % of one core (qorv --live)"
awk -v w="$windowCost" -v l="$liveCost" 'BEGIN { printf "  the window beyond the audio: %.2f %% of one core (goal: under 2 %%)\n", w - l }'
