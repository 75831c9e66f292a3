#!/usr/bin/env bash
# Cross-builds the Windows plug-in qorv.dll, the stand-alone qorv.exe beside it and the console
# spcpp.exe into build-windows/ (warnings are errors under CI); the art comes from a native build in
# build-windows/native/. Further arguments go to the build, e.g. --target qorv_vst.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
werror=OFF
if [ -n "${CI:-}" ]; then
  werror=ON
fi
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DZQ_WARNINGS_AS_ERRORS="$werror"
jobs="${ZQ_JOBS:-$(nproc)}"
if [ $# -eq 0 ]; then
  set -- --target qorv_vst qorv_exe spcpp
fi
cmake --build build-windows -j "$jobs" "$@"
echo "build-windows: $(ls build-windows/qorv/plugin/qorv.dll build-windows/qorv/plugin/qorv.exe build-windows/spcpp/spcpp.exe 2>/dev/null | tr '\n' ' ')"
