#!/usr/bin/env bash
# Sets up, builds and runs the main job: the console builds the product's signal path by commands and
# reports it. Another script can be given instead (or '-' for standard input).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target spcpp
exec build/spcpp/spcpp "${@:-qorv/signal_path.spc}"
