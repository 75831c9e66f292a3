#!/usr/bin/env bash
# Builds the fuzz targets with clang++-16 (Debian 12's clang 14 cannot capture structured bindings in
# lambdas, as the filters do) and libFuzzer under AddressSanitizer and UBSan in build-fuzz/,
# and runs each for SECONDS (default 20) from its seed corpus in fuzz/corpus/. Fails when a target
# crashes, leaks, trips a sanitizer or runs out of memory; the input that did it is kept in
# build-fuzz/artifacts/<target>/ and its path printed. A found input becomes a regression case: copy it to
# fuzz/regress/<target>/ and name it in fuzz/CMakeLists.txt once its fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
targets=(console picture preset)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-16 -DZQ_BUILD_FUZZERS=ON -DZQ_SANITIZE=address,undefined \
  -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCHMARKS=OFF >/dev/null
# The art step draws text through fontconfig, whose own caches live until the process ends.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ZQ_NO_DIALOGS=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS="print_stacktrace=1"
failed=()
for target in "${targets[@]}"; do
  # New inputs go to a corpus of the build's own; the committed seeds are only read. The targets' own
  # output (answers, error reports) is dropped; the fuzzer's and the sanitizers' reports stay.
  work="build-fuzz/corpus/$target"
  artifacts="build-fuzz/artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $target for ${seconds}s"
  if ! "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "fuzz/corpus/$target" \
      >"build-fuzz/$target.log" 2>&1; then
    tail -n 60 "build-fuzz/$target.log"
    failed+=("$target")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "build-fuzz/$target.log" | sed "s/^/fuzz: $target /"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs that did it are in build-fuzz/artifacts/"
fi
echo "$((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
