#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. A sanitizer report fails
# the test that triggered it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

# The fuzz targets, where clang is at hand: built with the sanitizers and run
# briefly from their committed seeds, so that they keep building and the
# seeds keep passing. A fixed seed and a fixed number of runs make the run
# repeatable; longer exploration is run by hand (see the fuzz folders). New
# inputs go to a scratch folder, not the seeds.
if command -v clang++ >/dev/null 2>&1; then
    fuzz="$root/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOMBROLEX_SANITIZE=ON \
        -DOMBROLEX_BUILD_FUZZERS=ON -DOMBROLEX_BUILD_BENCH=OFF
    cmake --build "$fuzz" -j "$(nproc)" --target fuzz_calculation fuzz_customformulafile
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/calc" "$scratch/custom"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$fuzz/tests/calc/fuzz/fuzz_calculation" -seed=1 -runs=50000 "$scratch/calc" "$root/tests/calc/fuzz/corpus"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$fuzz/tests/data/fuzz/fuzz_customformulafile" -seed=1 -runs=10000 \
        -dict="$root/tests/data/fuzz/customformulafile.dict" "$scratch/custom" "$root/tests/data/fuzz/corpus"
fi

# ccache, where installed, serves objects an earlier build made in another
# clone: paths below the clone are hashed relative to it.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOMBROLEX_SANITIZE=ON -DOMBROLEX_BUILD_BENCH=OFF \
    "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
