#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
ensure_locale "$TEST_LOCALE"
# The compilers, linkers and tools ask for huge pages for their heaps: every
# fresh page is a fault, and faults are most of a compile's system time.
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1

# The sanitized build compiles with clang: under the sanitizers g++ takes more
# than twice its processor time for the same sources.
build=build/test
configure "$build" clang clang++ -DE_SANITIZE=ON
jobs="${JOBS:-$(nproc)}"   # JOBS: fewer compilers when several builds share the machine
cmake --build "$build" -j "$jobs"
# The leak checker reads the dynamic TLS blocks it recorded through
# __tls_get_addr; with the GL driver's libraries this glibc's blocks come out
# as garbage ranges whose scan crashes the checker at exit ("Tracer caught
# signal 11"). Without the recording, dynamic TLS is not scanned.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One drawing thread in the software GL driver: the leak checker stops every
# thread for its scan, and driver threads starting or ending under it crash it.
export LP_NUM_THREADS=0
export LSAN_OPTIONS=suppressions="$PWD/tests/support/lsan.supp"
# -noreset: a server resetting after its last client left refuses the
# connections made meanwhile.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# The music stream's threads under ThreadSanitizer, which cannot share a build
# with AddressSanitizer: its tests alone, in a build folder of their own.
# It stays with g++: clang's ThreadSanitizer runtime defines the global
# operator new, which core defines too.
tsan=build/tsan
configure "$tsan" gcc g++ -DE_TSAN=ON
cmake --build "$tsan" -j "$jobs" --target audio_stream_tsan
TSAN_OPTIONS=halt_on_error=1 LC_ALL=C.UTF-8 "$tsan/tests/audio/audio_stream_tsan" --gtest_brief=1
