#pragma once
// The leak checker of sanitizer builds (part of AddressSanitizer, or
// LeakSanitizer alone). Without one these do nothing.
#if defined(__SANITIZE_ADDRESS__)
#define E_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define E_LEAK_CHECKER 1
#endif
#endif

#ifdef E_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

// While one lives, what this thread allocates is not checked for leaks: for
// state that a system library keeps until the process ends.
class eLeakCheckPause {
 public:
#ifdef E_LEAK_CHECKER
  eLeakCheckPause() { __lsan_disable(); }
  ~eLeakCheckPause() { __lsan_enable(); }
#else
  // Not trivial, so a pause held for its scope alone is no unused variable.
  eLeakCheckPause() {}
#endif
  eLeakCheckPause(const eLeakCheckPause&) = delete;
  eLeakCheckPause& operator=(const eLeakCheckPause&) = delete;
};

// An allocation left behind on purpose (an object a load did not count, or
// one it keeps for the uncounted pointers naming it): not reported, nor what
// it points to.
inline void leakCheckAbandon(const void* p) {
#ifdef E_LEAK_CHECKER
  __lsan_ignore_object(p);
#else
  (void)p;
#endif
}
