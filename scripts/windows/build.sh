#!/usr/bin/env bash
# Cross-builds the Windows programs and tests into build-windows/, with the
# libraries scripts/windows/toolchain.sh put into the cache. The generators
# the build runs are built for this machine first, in build-windows-host/,
# together with the Linux ombrolex-calc the Wine tests compare against.
#
#   scripts/windows/build.sh                 everything (programs and tests)
#   scripts/windows/build.sh Ombrolex ...    only these targets
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export OMBROLEX_WINDOWS_CACHE="${OMBROLEX_WINDOWS_CACHE:-$HOME/.cache/ombrolex-windows}"
host="$repo/build-windows-host"
target="$repo/build-windows"
jobs="${OMBROLEX_WINDOWS_JOBS:-2}"

if [ ! -f "$OMBROLEX_WINDOWS_CACHE/stamps/qtbase" ]; then
    echo "No Windows libraries in $OMBROLEX_WINDOWS_CACHE: run scripts/windows/toolchain.sh first." >&2
    exit 1
fi

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Hashed relative to the clone, so that another clone reuses the objects.
    export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=true
fi

host_targets=(ombrolex-build-catalogue ombrolex-area-cards ombrolex-help-pictures ombrolex-manual
              ombrolex-render-icon ombrolex-calc)
if [ ! -f "$host/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DOMBROLEX_BUILD_TESTS=OFF -DOMBROLEX_BUILD_BENCH=OFF >/dev/null
fi
nice -n 10 cmake --build "$host" --parallel "$jobs" --target "${host_targets[@]}"

if [ ! -f "$target/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$target" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/windows-mingw.cmake" \
        -DOMBROLEX_HOST_TOOLS="$host/tools" -DOMBROLEX_BUILD_BENCH=OFF >/dev/null
fi
if [ $# -gt 0 ]; then
    nice -n 10 cmake --build "$target" --parallel "$jobs" --target "$@"
else
    nice -n 10 cmake --build "$target" --parallel "$jobs"
fi
