#include "core/platform/mem.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/error.h"

// Atomic: the sound and streaming threads allocate too. A relaxed add, a
// few cycles an allocation.
std::atomic<int32_t> g_allocCount{0};

namespace {
void counted() { g_allocCount.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

void failAllocation(uint64_t size) {
  errorAt("platform/mem", __LINE__)("Failed to allocate %llu bytes\n", static_cast<unsigned long long>(size));
}

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) failAllocation(size);
  counted();
  return p;
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

// The no-throw forms, so that they pair with the deletes above (the GL
// driver's shader compiler uses them); a failure answers null.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p) counted();
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

void* memAlloc(size_t size) {
  counted();
  return std::malloc(size);
}

void* memAllocChecked(uint64_t size) {
  void* p = size <= SIZE_MAX ? std::malloc(size_t(size ? size : 1)) : nullptr;
  if (!p) failAllocation(size);
  counted();
  return p;
}

void* memAllocZeroed(size_t size) {
  counted();
  return std::calloc(size ? size : 1, 1);
}

void memFree(void* p) {
  g_allocCount.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

void* newZeroed(size_t size) {
  void* p = operator new(size);
  std::memset(p, 0, size);
  return p;
}

void memCheckpoint(const char*) {}
void memReport() {}
