#!/usr/bin/env bash
# Configures and builds everything into build/ (warnings are errors under CI).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
if [ -n "${CI:-}" ]; then
  werror=ON
fi
cmake -S . -B build -DZQ_WARNINGS_AS_ERRORS="$werror"
cmake --build build -j "$(nproc)" "$@"
