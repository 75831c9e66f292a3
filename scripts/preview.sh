#!/usr/bin/env bash
# Sets up, builds and paints the product's editor into a PNG (default editor-preview.png), to judge the
# art at 1:1. Options after the file name go to qorv_preview (--off, --value KNOB).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target qorv_preview >/dev/null
out="${1:-editor-preview.png}"
shift || true
build/qorv/preview/qorv_preview "$out" "$@"
echo "wrote $out"
