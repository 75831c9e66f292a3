#!/usr/bin/env bash
# Sets up and builds the product, installs the plug-in for this user (~/.vst/qorv.so, where Linux hosts
# look for VST 2.x plug-ins), then runs the stand-alone program. Without arguments it renders its
# built-in demonstration offline, which needs no sound card or display; any arguments go to the
# program instead (see build/host/qorv --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target qorv_vst qorv
vst_folder="${HOME}/.vst"
install -D -m 0755 build/qorv/plugin/qorv.so "${vst_folder}/qorv.so"
echo "Installed the plug-in for this user: ${vst_folder}/qorv.so (rescan plug-ins in your host to find \"1-st order high-pass\")."
exec build/host/qorv "$@"
