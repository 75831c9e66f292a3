#!/bin/sh
# Builds the benchmarks with the project's normal optimised flags into build-bench/ and runs them.
#   scripts/bench.sh                      all benchmarks, 5 repetitions each, medians shown
#   scripts/bench.sh --benchmark_filter=Hipass   any Google Benchmark options instead
#   ZQ_BENCH_BUILD_TYPE=Release scripts/bench.sh  the same -O3 without debug information
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
type="${ZQ_BENCH_BUILD_TYPE:-RelWithDebInfo}"

# The tests are not needed here, and are kept out so that the figures never wait on them.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DZQ_BUILD_TESTS=OFF -DZQ_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target zq_benchmarks

bench="$build/bench/zq_benchmarks"
if [ "$#" -gt 0 ]; then
    exec "$bench" --benchmark_counters_tabular=true "$@"
fi
# By default five runs of each, shown as their median, which a busy moment of the machine moves less
# than the mean (every run is kept in the JSON file).
"$bench" --benchmark_repetitions=5 --benchmark_display_aggregates_only=true --benchmark_counters_tabular=true \
    --benchmark_out="$build/bench-results.json" --benchmark_out_format=json | grep -v -e '_mean ' -e '_stddev ' -e '_cv '
echo "all runs: $build/bench-results.json"
