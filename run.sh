#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it; arguments
# go to the game.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"
configure_release
# The program and its media only: the benchmarks and tools are CI's to build.
cmake --build "$RELEASE_BUILD" -j "$(nproc)" --target zib2
exec "$RELEASE_BUILD/zib2/zib2" "$@"
