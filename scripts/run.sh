#!/usr/bin/env bash
# Sets up and builds the product, installs the plug-in for this user (~/.vst/qorv.so, where Linux hosts
# look for VST 2.x plug-ins), then runs the stand-alone program. Without arguments it opens the
# program's window on a desktop, and without a display renders the built-in demonstration offline,
# which needs no sound card; any arguments go to the program instead (see build/host/qorv --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target qorv_vst qorv
vst_folder="${HOME}/.vst"
install -D -m 0755 build/qorv/plugin/qorv.so "${vst_folder}/qorv.so"
echo "Installed the plug-in for this user: ${vst_folder}/qorv.so (rescan plug-ins in your host to find \"1-st order high-pass\")."
if [ $# -gt 0 ]; then
  exec build/host/qorv "$@"
fi
# Status 2 without arguments: no display could be opened for the window.
status=0
build/host/qorv || status=$?
if [ "$status" -eq 2 ]; then
  echo "Rendering the demonstration instead."
  exec build/host/qorv --demo
fi
exit "$status"
