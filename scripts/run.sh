#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBROLEX_BUILD_TESTS=OFF -DOMBROLEX_BUILD_BENCH=OFF
cmake --build "$root/build" --target Ombrolex ombrolex-calc
program="$root/build/app/Ombrolex"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the program on a virtual X server (xvfb-run)."
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
