#!/usr/bin/env bash
# Sets up, builds and packages the product: a Release build of the programs and plug-ins (no tests
# or benchmarks) in build-package/, and its Debian package in dist/ (qorv_VERSION_amd64.deb).
# Install it with: sudo apt install ./dist/qorv_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
werror=OFF
if [ -n "${CI:-}" ]; then
  werror=ON
fi
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCHMARKS=OFF \
  -DZQ_WARNINGS_AS_ERRORS="$werror"
cmake --build build-package -j "$(nproc)"
(cd build-package && cpack -G DEB)
mkdir -p dist
rm -f dist/qorv_*.deb
cp build-package/qorv_*.deb dist/
ls -l dist/qorv_*.deb
