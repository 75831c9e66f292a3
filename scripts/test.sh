#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with the test runner's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export ZQ_NO_DIALOGS=1
ctest --test-dir build --output-on-failure -j "$(nproc)"
