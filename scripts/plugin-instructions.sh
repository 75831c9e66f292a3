#!/bin/sh
# Instructions per sample of the plug-in file's processReplacing beside the fused loop of the same
# arithmetic, counted by callgrind inside those two calls only: unlike a timing they are the same on
# every run, however busy the machine is.
#   scripts/plugin-instructions.sh                       this tree's plug-in, built into build-bench/
#   scripts/plugin-instructions.sh /path/to/qorv.so      another build's file, against the same loop
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -DZQ_BUILD_TESTS=OFF -DZQ_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j6 --target qorv_plugin_blocks qorv_vst >/dev/null
plugin=${1:-$build/qorv/plugin/qorv.so}
blocks=200

# The instructions callgrind counted within the record's processReplacing or the fused loop.
count() {
    QORV_PLUGIN="$plugin" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        --toggle-collect='*processReplacingEffect*' --toggle-collect='*FusedLoop::run*' \
        "$build/bench/qorv_plugin_blocks" "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

echo "$plugin"
for frames in 512 4096; do
    inPlugin=$(count plugin "$frames" "$blocks")
    fused=$(count fused "$frames" "$blocks")
    awk -v f="$frames" -v b="$blocks" -v p="$inPlugin" -v q="$fused" 'BEGIN {
        printf "blocks of %4d: processReplacing %6.2f instructions/sample, fused loop %6.2f, ratio %.3f\n",
            f, p / (b * f), q / (b * f), p / q
    }'
done
