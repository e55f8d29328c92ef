#!/usr/bin/env bash
# Source-based coverage of the engine over the CTest suite (clang): an
# instrumented build of its own (build/coverage, no sanitizers), each test
# process writing its raw profile, the profiles merged, then llvm-cov's
# report of the engine's sources (tests, tools, benchmarks, fuzz targets and
# generated files left out), per file, and per function for the files given.
#
#   tools/coverage.sh                       the whole suite
#   LABELS='^(hero_tests|camera_tests)$' TARGETS='hero_tests camera_tests' \
#     tools/coverage.sh game/camera/CameraTargetProxy.cpp
#
# LABELS picks the test binaries' entries by their label (ctest -L; every
# entry is labelled with its binary), REGEX entries by name (ctest -R, which
# splits a binary into one entry per test case), TARGETS the build targets
# (all when unset), JOBS the parallel jobs (3). The report is also written to
# build/coverage/report.txt; llvm-cov show over the same objects and profile
# gives the lines and branches of one file.
set -euo pipefail
cd "$(dirname "$0")/.."
source cmake/deps.sh
dir=build/coverage
jobs=${JOBS:-3}
flags="-fprofile-instr-generate -fcoverage-mapping"
configure "$dir" clang clang++ -DE_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate
# shellcheck disable=SC2086
cmake --build "$dir" -j"$jobs" ${TARGETS:+--target $TARGETS}

rm -rf "$dir/profiles"
mkdir -p "$dir/profiles"
# One file per process and binary: death tests and program runs fork.
export LLVM_PROFILE_FILE="$PWD/$dir/profiles/%p-%m.profraw"
export LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
# Failing entries still count their coverage; ctest's verdict is printed.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  ctest --test-dir "$dir" -j"$jobs" ${LABELS:+-L "$LABELS"} ${REGEX:+-R "$REGEX"} --output-on-failure || true
llvm-profdata merge -sparse "$dir"/profiles/*.profraw -o "$dir/coverage.profdata"

# Every instrumented program of the build: the first is llvm-cov's, the rest -object.
objects=()
while IFS= read -r binary; do
  if [ ${#objects[@]} -eq 0 ]; then objects+=("$binary"); else objects+=(-object "$binary"); fi
done < <(find "$dir" -type f -perm -u+x ! -name '*.so*' ! -path '*/CMakeFiles/*' \
           -exec sh -c 'llvm-objdump -h "$1" 2>/dev/null | grep -q __llvm_covmap' _ {} \; -print | sort)
ignore="^($PWD/(tests|tools|bench|fuzz|build)/|/usr/)"
llvm-cov report "${objects[@]}" -instr-profile="$dir/coverage.profdata" -ignore-filename-regex="$ignore" \
  | tee "$dir/report.txt"
if [ $# -gt 0 ]; then
  files=()
  for f in "$@"; do files+=("$(realpath "$f")"); done
  llvm-cov report "${objects[@]}" -instr-profile="$dir/coverage.profdata" -show-functions "${files[@]}"
fi
