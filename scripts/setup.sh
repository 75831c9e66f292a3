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
  libasound2-dev alsa-utils libasound2-plugins strace  # the ALSA back end; its tests' PCMs (paced by jackd2) and call log
  clang-16 libclang-rt-16-dev llvm-16  # the fuzz targets: libFuzzer, and the symbolizer for its reports
  libgtk-3-dev                    # the stand-alone program's window
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi python3-xlib  # its test: menus through the accessibility tree, the editor through XTest
  g++-mingw-w64-x86-64-posix      # the Windows cross build: compilers, windres, objdump
  wine64 wine                     # runs the Windows tests; wine holds the wine and wineboot commands
  lv2-dev libsuil-dev liblilv-dev libxres-dev  # the LV2 user interface; its tests' host (lilv finds it, suil loads it) and the X server's client count
  jalv sordi                      # the interface in Debian's LV2 host; sord_validate checks its description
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
