#!/usr/bin/env bash
# Builds the fuzz targets with clang and fuzzes one reader for the given number
# of seconds (default 60): fuzz/run.sh [seconds] [archive|text|lang|pack|ini|bmp|tga|observer|config|
# savegame|achievements|boxtree|keyini|jix|text_layout|wav|saverecord|levellist|sf2|midi|avi|
# option|npc_search|saveslots|packlang|packcheck]. New inputs go to a scratch corpus; crashing inputs are written
# into fuzz/corpus/<name>/, which ./test.sh replays.
set -euo pipefail
cd "$(dirname "$0")/.."
source cmake/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${CLANG_PACKAGES[@]}"
seconds=${1:-60}
name=${2:-archive}
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DE_FUZZ=ON -DE_BUILD_TESTS=OFF -DE_BENCH=OFF >/dev/null
cmake --build "$build" ${JOBS:+-j"$JOBS"} --target "${name}_fuzz"
scratch="$build/corpus/$name"
mkdir -p "$scratch"
# The sanitizer's own nothrow new meets the engine's replaced delete inside
# libFuzzer; that pairing is harmless and not the target's. Rejected inputs
# free what the readers built, so a leak counts as a crash.
export ASAN_OPTIONS=detect_leaks=1:alloc_dealloc_mismatch=0
# Undefined behaviour counts as a crash.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Every target has a dictionary of its format's magic values, keys and
# syntax (fuzz/dict/NAME.dict).
dict=()
[[ -f "fuzz/dict/$name.dict" ]] && dict=(-dict="fuzz/dict/$name.dict")
# The fuzzing runs in two child processes (-fork); it stops at the first
# crash, whose input is kept. An input of at most 4 KB that makes a child
# pass 2 GB, in all or in one allocation, is a finding: no reader may take
# unbounded memory.
"$build/fuzz/${name}_fuzz" "${dict[@]}" -fork=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 -max_total_time="$seconds" -close_fd_mask=1 \
  -max_len=4096 -artifact_prefix="fuzz/corpus/$name/" "$scratch" "fuzz/corpus/$name"
