#include "jix/Wildcard.h"

bool matchWildcard(const char* name, const char* pattern) {
  for (;; ++name, ++pattern) {
    if (*pattern == '*') {
      if (pattern[1] == 0) return true;
      // The rest of the pattern is tried from here on, never against the
      // empty end of the name.
      for (; *name; ++name)
        if (matchWildcard(name, pattern + 1)) return true;
      return false;
    }
    if (*pattern == 0 || *name == 0) return *pattern == 0 && *name == 0;
    if (*pattern != '?' && *pattern != *name) return false;
  }
}
