#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git ccache
    # file: CPack's Debian generator reads the programs' type with it
    dpkg-dev file desktop-file-utils appstream
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    libsqlcipher-dev libzip-dev libsodium-dev libcpp-httplib-dev openssl
    # the design storms' Excel workbooks
    libxlsxwriter-dev
    # compiling a formula: the gamma quantile and least squares, headers only
    libboost-math-dev libeigen3-dev
    # the manual's CJK font, whose glyphs map back to one code point each
    fonts-wqy-microhei
    fonts-noto-cjk fonts-dejavu-core xvfb xauth poppler-utils
    # openbox: a window manager on the virtual X server, for the window's place
    openbox
    # unzip: the tests read the exported workbooks' XML back
    unzip
    libbenchmark-dev libmuparser-dev
    # llvm: its symbolizer gives sanitizer traces their files and lines
    clang libclang-rt-dev llvm
)

exec "$(dirname "$0")/install-missing.sh" "${packages[@]}"
