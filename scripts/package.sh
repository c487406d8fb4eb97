#!/usr/bin/env bash
# Installs what is missing, builds the program in Release (build-package)
# for a package manager (no online update: the package manager updates it),
# and writes the Debian package build-package/ombrolex_VERSION_ARCH.deb.
# Install it with: sudo apt install ./build-package/ombrolex_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build-package"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBROLEX_ONLINE_UPDATE=OFF \
    -DOMBROLEX_BUILD_TESTS=OFF -DOMBROLEX_BUILD_BENCH=OFF -DOMBROLEX_BUILD_FUZZERS=OFF
cmake --build "$build" -j "$(nproc)"
cd "$build"
cpack -G DEB -B "$build"
ls "$build"/ombrolex_*.deb
