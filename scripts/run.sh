#!/usr/bin/env bash
# Sets up and builds the product, installs the plug-ins for this user (~/.vst/qorv.so, where Linux hosts
# look for VST 2.x plug-ins, and the LV2 bundle ~/.lv2/qorv.lv2), then runs the stand-alone program.
# Without arguments it opens the program's window on a desktop, and without a display renders the
# built-in demonstration offline, which needs no sound card; any arguments go to the program instead
# (see build/host/qorv --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target qorv_vst qorv_lv2 qorv_lv2ui qorv
vst_folder="${HOME}/.vst"
install -D -m 0755 build/qorv/plugin/qorv.so "${vst_folder}/qorv.so"
echo "Installed the plug-in for this user: ${vst_folder}/qorv.so (rescan plug-ins in your host to find \"1-st order high-pass\")."
# The LV2 bundle, where LV2 hosts look for a user's plug-ins; whatever the build's bundle holds (the
# user interface's files too) replaces what an earlier run installed.
lv2_bundle="${HOME}/.lv2/qorv.lv2"
rm -rf "${lv2_bundle}"
mkdir -p "${lv2_bundle}"
for file in build/qorv.lv2/*; do
  install -m "$([[ "$file" == *.so ]] && echo 0755 || echo 0644)" "$file" "${lv2_bundle}/"
done
echo "Installed the LV2 plug-in for this user: ${lv2_bundle} (lv2ls lists https://qorv.example/plugins/highpass)."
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
