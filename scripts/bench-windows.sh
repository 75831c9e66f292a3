#!/usr/bin/env bash
# The Windows plug-in's processReplacing under Wine beside the Linux build's, on this machine: the same
# timing program, built for each, loads qorv.dll (Wine) and qorv.so (native, built alongside in
# build-windows/native/) and prints nanoseconds per sample with a copy loop timed in the same run. Then
# the stand-alone host's block callback, on both builds, beside the effects' processReplacing alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh --target qorv_process_timing qorv_block_timing qorv_vst
run="$PWD/build-windows/wine-run"
"$run" --server -p </dev/null >/dev/null 2>&1
trap '"$run" --server -k >/dev/null 2>&1 || true' EXIT
"$run" wineboot </dev/null >/dev/null 2>&1
echo "Linux build (qorv.so):"
build-windows/native/qorv_process_timing build-windows/native/qorv/plugin/qorv.so
echo "Windows build under $(/usr/lib/wine/wine64 --version 2>/dev/null || echo Wine) (qorv.dll):"
"$run" build-windows/bench/windows/qorv_process_timing.exe "Z:$PWD/build-windows/qorv/plugin/qorv.dll"
echo
echo "The stand-alone host's block callback, Linux build:"
build-windows/native/qorv_block_timing
echo "Windows build under Wine:"
"$run" build-windows/bench/windows/qorv_block_timing.exe
