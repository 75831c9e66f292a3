#!/bin/sh
# Builds the benchmarks with the project's normal optimised flags into build-bench/ and runs them.
#   scripts/bench.sh                      all benchmarks, 5 repetitions, mean/median/stddev shown
#   scripts/bench.sh --benchmark_filter=Hipass   any Google Benchmark options instead
#   ZQ_BENCH_BUILD_TYPE=Release scripts/bench.sh  -O3 instead of the default RelWithDebInfo (-O2)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
type="${ZQ_BENCH_BUILD_TYPE:-RelWithDebInfo}"

# The tests are not needed here, and are kept out so that the figures never wait on them.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DZQ_BUILD_TESTS=OFF -DZQ_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target zq_benchmarks

if [ "$#" -eq 0 ]; then
    set -- --benchmark_repetitions=5 --benchmark_display_aggregates_only=true
fi
exec "$build/bench/zq_benchmarks" --benchmark_counters_tabular=true "$@"
