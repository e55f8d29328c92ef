#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DE_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/zib2/zib2" "$@"
