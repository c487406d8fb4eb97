#!/usr/bin/env bash
# Installs what is missing, builds every benchmark in Release (build-bench)
# and runs each one. Arguments are passed to every benchmark binary, e.g.
# --benchmark_min_time=0.05 for a quick run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBROLEX_BUILD_TESTS=OFF -DOMBROLEX_BUILD_BENCH=ON
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | grep -v -e '_autogen' -e '^bench_minimal_window$' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
    echo "No benchmark was configured (Google Benchmark or muparser missing)."
    exit 1
fi
cmake --build "$build" -j 2 --target "${targets[@]}"
for target in "${targets[@]}"; do
    echo "== $target"
    "$build/bench/$target" "$@"
done
