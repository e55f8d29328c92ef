#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
# Sourced by run.sh and test.sh; safe to run again and again.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# The tests read text under a German locale (decimal comma), as a desktop
# session sets it, to prove the readers do not depend on the process locale.
ensure_locale() {
  local name=$1
  locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}" && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "generating locale: $name"
  $sudo localedef -i "${name%%.*}" -f UTF-8 "$name"
}

BUILD_PACKAGES=(build-essential cmake ninja-build ccache pkg-config mold
  libgtest-dev googletest freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri
  libstb-dev libwxgtk3.2-dev libxrandr-dev libxxf86vm-dev libxss-dev libx11-dev libsdl2-dev)
# The benchmarks' peer libraries: ray casts, frustum culling, preprocessing, mixing,
# SoundFont loading and synthesis, grid search.
BUILD_PACKAGES+=(libbullet-dev libopenscenegraph-dev libmcpp-dev libopenal-dev libfluidsynth-dev libirrlicht-dev libboost-graph-dev)
# The built-in font is rasterised from DejaVu Sans at build time.
BUILD_PACKAGES+=(libfreetype-dev fonts-dejavu-core)
# The demo movie is decoded through FFmpeg's libraries; tools/mkavi encodes the test movies with them.
BUILD_PACKAGES+=(libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)
# The X server the tests draw on, its key presses (XTest) and the locales.
TEST_PACKAGES=(xvfb xauth locales libxtst-dev)
# CI's play of the optimised game looks for its fatal-error box (xwininfo).
TEST_PACKAGES+=(x11-utils)
# The check that a test binary's sources define no name twice.
TEST_PACKAGES+=(python3 universal-ctags)
TEST_LOCALE=de_DE.UTF-8
# The sanitized test build and the libFuzzer targets (-DE_FUZZ=ON) compile with
# clang; its sanitizer runtimes are a package of their own, which clang only
# recommends.
CLANG_PACKAGES=(clang libclang-rt-dev)

# ccache hits across fresh clones: paths are hashed relative to the checkout.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# configure DIR CC CXX CMAKE-ARGS...: a Debug build folder for the given
# compilers through ccache. A folder made with other compilers starts afresh
# (CMake would refuse the change of compiler in its cache).
configure() {
  local dir=$1 cc cxx
  cc=$(command -v "$2") cxx=$(command -v "$3")
  shift 3
  if [ -f "$dir/CMakeCache.txt" ] &&
     ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DE_BENCH=OFF \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

# The optimised build players run: ./run.sh builds the game from it and .ci/run
# builds it whole (benchmarks and tools too) and plays it. The system's own
# compiler, Release, no unit tests.
RELEASE_BUILD=build/release
configure_release() {
  cmake -S . -B "$RELEASE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DE_BUILD_TESTS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
}
