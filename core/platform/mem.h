#pragma once
// The memory layer: raw allocation for containers and buffers, zeroed
// allocation for factories, and diagnostic hooks.
//
// Replaced global operator new/delete, memAlloc/memFree, newZeroed,
// memAllocChecked (fatal "Failed to allocate N bytes", the size taken in 64
// bits). The allocation counter g_allocCount is atomic (relaxed): the sound
// threads allocate too.
#include <atomic>
#include <cstddef>
#include <cstdint>

// Live allocations made through operator new and memAlloc; nothing reads it.
// Any thread may allocate.
extern std::atomic<int32_t> g_allocCount;

// Raw allocation without a failure check: a failed request yields null.
void* memAlloc(size_t size);
void memFree(void* p);
// Raw allocation that ends in the fatal "Failed to allocate" when the request
// cannot be served; the size is taken in 64 bits, so no caller wraps it.
void* memAllocChecked(uint64_t size);
// Zero-filled raw allocation without a failure check. A large block comes as
// fresh zero pages, so its cost is the pages later touched, not its size.
void* memAllocZeroed(size_t size);
// The fatal end of an allocation that cannot be served.
[[noreturn]] void failAllocation(uint64_t size);

// Zero-filled memory from operator new (fatal when it cannot be served).
void* newZeroed(size_t size);

void memCheckpoint(const char* label);
void memReport();
