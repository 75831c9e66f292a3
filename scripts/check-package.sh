#!/usr/bin/env bash
# Checks the Debian package in dist/ (scripts/package.sh makes it) as a user's machine meets it: its
# contents, lintian, the desktop entry, the AppStream metadata and the manual pages; then, unpacked
# into a scratch root, the programs answer and render, LV2 hosts find the bundle, and the tests' own
# VST 2.x host loads the packaged qorv.so. The plain build (scripts/build.sh) supplies that host and
# the reference rendering. Ends with status 1 at the first check that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-package: $*" >&2
  exit 1
}

debs=(dist/qorv_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in dist/ (run scripts/package.sh)"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== contents of $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
expected=(
  usr/bin/qorv usr/bin/spcpp usr/lib/vst/qorv.so
  usr/lib/lv2/qorv.lv2/manifest.ttl usr/lib/lv2/qorv.lv2/qorv.ttl usr/lib/lv2/qorv.lv2/qorv_dsp.so
  usr/lib/lv2/qorv.lv2/qorv_ui.so usr/lib/lv2/qorv.lv2/qorv_ui.ttl
  usr/share/applications/qorv.desktop usr/share/metainfo/example.qorv.qorv.metainfo.xml
  usr/share/man/man1/qorv.1.gz usr/share/man/man1/spcpp.1.gz
  usr/share/doc/qorv/README.md usr/share/doc/qorv/copyright usr/share/doc/qorv/changelog.gz
  usr/share/doc/qorv/examples/echo.spc usr/share/doc/qorv/examples/highpass.spc
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/qorv.png")
done
for path in "${expected[@]}"; do
  grep -qx "$path" "$work/contents" || fail "the package lacks /$path"
done
echo "all ${#expected[@]} paths present"

echo "== control"
depends=$(dpkg-deb -f "$deb" Depends)
! grep -q libjack <<<"$depends" || fail "libjack is a dependency; it must only be recommended: $depends"
grep -q libjack <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "libjack is not recommended"
echo "Depends: $depends"

echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

dpkg -x "$deb" "$work/root"
root=$work/root

echo "== desktop entry and metadata"
desktop-file-validate "$root/usr/share/applications/qorv.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.qorv.qorv.metainfo.xml" || fail "appstreamcli"

echo "== manual pages"
for page in qorv spcpp; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
echo "both render without warnings"

echo "== the installed programs"
[ "$("$root/usr/bin/qorv" --version)" = "qorv $version" ] || fail "qorv --version does not say $version"
[ "$("$root/usr/bin/spcpp" --version)" = "spcpp $version" ] || fail "spcpp --version does not say $version"
"$root/usr/bin/qorv" --help >/dev/null || fail "qorv --help"
"$root/usr/bin/spcpp" --help >/dev/null || fail "spcpp --help"
scripts/build.sh --target qorv plugin_tests >/dev/null
sox -n -r 48000 -b 16 -c 1 "$work/in.wav" synth 1 sine 60 sine 2000 gain -6
"$root/usr/bin/qorv" --render "$work/in.wav" "$work/packaged.wav" --cutoff 1000 >/dev/null ||
  fail "the packaged qorv --render failed"
build/host/qorv --render "$work/in.wav" "$work/built.wav" --cutoff 1000 >/dev/null
cmp -s "$work/packaged.wav" "$work/built.wav" || fail "the packaged qorv renders differently from the build"
echo "--render writes what the tested build writes"
echo "ZQ_Buffer -l 64 -l" | "$root/usr/bin/spcpp" | grep -q ' 64$' || fail "the packaged spcpp does not run a script"

echo "== plug-ins from the package"
LV2_PATH="$root/usr/lib/lv2" lv2ls | grep -qx "https://qorv.example/plugins/highpass" ||
  fail "lv2ls does not list the packaged plug-in"
QORV_PLUGIN_FILE="$root/usr/lib/vst/qorv.so" build/tests/plugin/plugin_tests --gtest_brief=1 ||
  fail "the VST 2.x tests fail on the packaged qorv.so"
echo "check-package: $deb is good"
