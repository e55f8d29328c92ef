#pragma once
// The memory layer: raw allocation for containers and buffers, zeroed
// allocation for factories, and diagnostic hooks.
#include <cstddef>
#include <cstdint>

// Live allocations made through operator new and memAlloc; nothing reads it.
extern int32_t g_allocCount;

// Raw allocation without a failure check: a failed request yields null.
void* memAlloc(size_t size);
void memFree(void* p);

// Zero-filled memory from operator new (fatal when it cannot be served).
void* newZeroed(size_t size);

void memCheckpoint(const char* label);
void memReport();
