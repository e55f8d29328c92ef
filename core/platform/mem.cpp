#include "core/platform/mem.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/error.h"

int32_t g_allocCount = 0;

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) errorAt("platform/mem", __LINE__)("Failed to allocate %zu bytes\n", size);
  ++g_allocCount;
  return p;
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

void* memAlloc(size_t size) {
  ++g_allocCount;
  return std::malloc(size);
}

void memFree(void* p) {
  --g_allocCount;
  std::free(p);
}

void* newZeroed(size_t size) {
  void* p = operator new(size);
  std::memset(p, 0, size);
  return p;
}

void memCheckpoint(const char*) {}
void memReport() {}
