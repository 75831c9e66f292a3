#!/usr/bin/env bash
# Sets up, builds and runs the tests. Ends with the test runner's summary.
#   scripts/test.sh             the whole suite, and the frame window's tests under ThreadSanitizer
#   scripts/test.sh --sanitize  the whole suite under AddressSanitizer and UBSan, in build-asan/
#   scripts/test.sh --fuzz [S]  each fuzz target for S seconds (default 20), in build-fuzz/
#   scripts/test.sh --windows   the Windows build's tests under Wine, in build-windows/ (scripts/test-windows.sh)
#   scripts/test.sh --package   the Debian package built into dist/ (scripts/package.sh) and checked
#                               installed (scripts/check-package.sh; it uses the plain build's test host)
#   scripts/test.sh --all       all of them, the package after the plain suite and the Windows tests
#                               last; what CI runs (CI set, no argument)
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
if [ -z "$mode" ] && [ -n "${CI:-}" ]; then
  mode=--all
fi
case "$mode" in
  "" | --sanitize | --fuzz | --windows | --package | --all) ;;
  *)
    echo "usage: scripts/test.sh [--sanitize | --fuzz [SECONDS] | --windows | --package | --all]" >&2
    exit 2
    ;;
esac
scripts/setup.sh
werror=OFF
if [ -n "${CI:-}" ]; then
  werror=ON
fi
export ZQ_NO_DIALOGS=1
# A test that hangs fails after five minutes instead of ctest's default 25 (no test takes a minute).
timeout=300

sanitized() {
  cmake -S . -B build-asan -DZQ_SANITIZE=address,undefined -DZQ_BUILD_BENCHMARKS=OFF \
    -DZQ_WARNINGS_AS_ERRORS="$werror"
  # tests/lsan.supp says which leaks of libraries we do not build are hidden, and why; the build needs
  # it too, for its art step and the tests' discovery runs.
  (
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1"
    cmake --build build-asan -j "$(nproc)"
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout "$timeout"
  )
}

threaded() {
  # The frame window paints from the host's thread and from its event thread: those tests (and the
  # headless window and widget tests) in a ThreadSanitizer build of their own, only those targets.
  cmake -S . -B build-tsan -DZQ_SANITIZE=thread -DZQ_BUILD_BENCHMARKS=OFF -DZQ_WARNINGS_AS_ERRORS="$werror"
  # The ALSA driver's streaming thread walks the channel lists that free deletes: its tests run here too.
  # The LV2 interface's tests load its module, whose host reactions paint from the host's thread.
  cmake --build build-tsan -j "$(nproc)" --target x11_tests win_tests lv2ui_tests alsa_tests alsa_paced_tests
  # tests/tsan.supp says why each of its entries is a false positive; any other report fails the test.
  TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" --timeout "$timeout" -R '^(FrameWindow|Win|Mouse|Widgets|Lv2Ui|Alsa[A-Za-z]*)\.|/AlsaStreaming\.'
}

plain() {
  scripts/build.sh
  ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout "$timeout"
}

packaged() {
  scripts/package.sh
  scripts/check-package.sh
}

case "$mode" in
  --sanitize) sanitized ;;
  --fuzz) scripts/fuzz.sh "${2:-20}" ;;
  --windows) scripts/test-windows.sh ;;
  --package) packaged ;;
  --all)
    sanitized
    scripts/fuzz.sh 20
    threaded
    plain
    packaged
    scripts/test-windows.sh
    ;;
  *)
    threaded
    plain
    ;;
esac
