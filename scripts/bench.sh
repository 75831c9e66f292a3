#!/bin/sh
# Builds the benchmarks with the project's normal optimised flags into build-bench/ and runs them.
#   scripts/bench.sh                      all benchmark programs, 5 repetitions each, medians shown
#   scripts/bench.sh --benchmark_filter=Hipass   any Google Benchmark options instead, for every program
#   ZQ_BENCH_BUILD_TYPE=Release scripts/bench.sh  the same -O3 without debug information
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
type="${ZQ_BENCH_BUILD_TYPE:-RelWithDebInfo}"

# The tests are not needed here, and are kept out so that the figures never wait on them.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DZQ_BUILD_TESTS=OFF -DZQ_WARNINGS_AS_ERRORS=ON >/dev/null
# The library and product figures; the plug-in file as hosts load it, beside the fused loop of its
# arithmetic; the stand-alone host's block callback; the ALSA and JACK drivers (JACK's against a jackd
# it starts); the console's stream mode beside sox; the LV2 plug-in's run beside the VST 2.x effect's
# processReplacing.
programs="zq_benchmarks zq_plugin_file_benchmarks zq_host_benchmarks zq_alsa_benchmarks zq_jack_benchmarks zq_stream_benchmarks zq_lv2_benchmarks"
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $programs

# The editor's benchmarks need an X server. Without a display, a private Xvfb on a free display number
# (it writes the number to fd 3) serves for this run and is stopped when the script ends; without
# Xvfb those benchmarks report "no X display" and the others run as usual.
xvfb=""
stop_xvfb() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi; }
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/bench-xvfb.XXXXXX")
    mkfifo "$fifo"
    trap 'stop_xvfb; rm -f "$fifo"' EXIT
    trap 'exit 130' INT TERM
    # -noreset: otherwise the server starts over whenever its last client leaves.
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r number <"$fifo" || number=""
    rm -f "$fifo"
    if [ -n "$number" ]; then
        export DISPLAY=":$number"
    else
        echo "Xvfb did not start; the editor's benchmarks are skipped" >&2
        stop_xvfb
        xvfb=""
    fi
fi

for program in $programs; do
    bench="$build/bench/$program"
    echo "== $program"
    if [ "$#" -gt 0 ]; then
        "$bench" --benchmark_counters_tabular=true "$@"
        continue
    fi
    # By default five runs of each, shown as their median, which a busy moment of the machine moves less
    # than the mean (every run is kept in the JSON file).
    "$bench" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true --benchmark_counters_tabular=true \
        --benchmark_out="$build/$program-results.json" --benchmark_out_format=json |
        grep -v -e '_mean ' -e '_stddev ' -e '_cv '
    echo "all runs: $build/$program-results.json"
done
