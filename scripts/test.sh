#!/usr/bin/env bash
# Sets up, builds and runs every test; the frame window's tests also run under ThreadSanitizer. Ends
# with the test runner's summary of the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
werror=OFF
if [ -n "${CI:-}" ]; then
  werror=ON
fi
export ZQ_NO_DIALOGS=1

# The frame window paints from the host's thread and from its event thread: those tests (and the
# headless window and widget tests) in a ThreadSanitizer build of their own, only those targets.
cmake -S . -B build-tsan -DZQ_SANITIZE=thread -DZQ_BUILD_BENCHMARKS=OFF -DZQ_WARNINGS_AS_ERRORS="$werror"
cmake --build build-tsan -j "$(nproc)" --target x11_tests win_tests
# tests/tsan.supp says why each of its entries is a false positive; any other report fails the test.
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -R '^(FrameWindow|Win|Mouse|Widgets)\.'

scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
