#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; skips what is present.
set -euo pipefail

packages=(
  g++ make cmake pkg-config clang-format  # the tool chain
  googletest libgtest-dev libgmock-dev  # tests
  libbenchmark-dev                # benchmarks
  libkissfft-dev                  # the Fourier benchmark's comparison
  libpng-dev libcairo2-dev        # picture tools and the product's art
  libfreetype-dev libfontconfig-dev fonts-dejavu-core  # the text label and the fonts its tests measure
  fonts-wine                      # Tahoma, the face the editor's captions are sized for
  libx11-dev libxtst-dev xvfb     # the frame window, and its tests in a private X server
  libsndfile1-dev                 # the stand-alone program's sound files
  sox                             # the stream mode's speed is measured beside it
  jackd2 libjack-jackd2-dev       # the JACK back end's headers, and the servers its tests start
  pipewire pipewire-bin wireplumber pipewire-jack pipewire-pulse pulseaudio-utils dbus-daemon  # a private PipeWire that the JACK tests reach through pw-jack (never pipewire-alsa: it takes over ALSA's default PCM)
  libasound2-dev alsa-utils libasound2-plugins strace  # the ALSA back end; its tests' PCMs (paced by jackd2) and call log
  clang-16 libclang-rt-16-dev llvm-16  # the fuzz targets: libFuzzer, and the symbolizer for its reports
  libgtk-3-dev                    # the stand-alone program's window
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi python3-xlib  # its test: menus through the accessibility tree, the editor through XTest
  g++-mingw-w64-x86-64-posix      # the Windows cross build: compilers, windres, objdump
  wine64 wine                     # runs the Windows tests; wine holds the wine and wineboot commands
  dpkg-dev file lintian           # the Debian package: dpkg-shlibdeps finds its dependencies; its check
  desktop-file-utils appstream man-db  # the desktop entry, the AppStream metadata and the manual pages
  lv2-dev liblilv-dev             # the LV2 plug-in's headers and schemas; the test host of our own on lilv
  lilv-utils sordi jalv           # Debian's LV2 hosts and validator in its tests: lv2apply, lv2info, sord_validate, jalv
  libsuil-dev libxres-dev         # the LV2 interface's test host (suil loads it) and the X server's client count
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
apt=(apt-get -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" "${apt[@]}" update
"${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
