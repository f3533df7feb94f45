#!/usr/bin/env bash
# Builds the Debian package of the programs alone (no tests, no benchmarks)
# in build-deb/ and prints its path; install it with
#   sudo apt-get install ./build-deb/morvante_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMRV_BUILD_TESTS=OFF -DMRV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-deb -j "$(nproc 2>/dev/null || echo 2)" --target morvante mrvcfg mrvtool
(cd build-deb && cpack -G DEB >/dev/null)
ls "$PWD"/build-deb/morvante_*.deb
