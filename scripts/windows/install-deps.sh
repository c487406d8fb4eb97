#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its Wine tests need,
# only those that are missing. Safe to run again. The Linux build does not
# need these, so they stay out of scripts/install-deps.sh.
set -euo pipefail

packages=(
    # the MinGW-w64 compilers with POSIX threads (std::thread, std::mutex)
    g++-mingw-w64-x86-64-posix
    # zlib for libzip, built for MinGW
    libz-mingw-w64-dev
    # libsodium, SQLCipher and ICU build through autotools
    autoconf automake libtool pkg-config make
    # the host side of the cross build: Qt's host tools and the generators
    cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-l10n-tools
    # Qt's Chinese texts, and the header-only libraries copied into the cross prefix
    qt6-translations-l10n libboost-dev libeigen3-dev
    # apt-get source: unpacks the Debian source packages with their patches
    dpkg-dev debian-archive-keyring xz-utils
    # the Wine tests read CTest's list of tests through Python
    python3
    # the tests run under Wine in a Chinese locale; the window under a virtual
    # X server; imagemagick also gathers the icon's sizes into one .ico
    wine wine64 locales xvfb xauth x11-utils xdotool imagemagick
    # the installer
    nsis zip
)

exec "$(dirname "$0")/../install-missing.sh" "${packages[@]}"
