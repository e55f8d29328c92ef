#include "core/TextNumber.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

}  // namespace

int32_t textToInt(const char* text) {
  const long long v = strtoll_l(text, nullptr, 10, cLocale());
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double textToDouble(const char* text) { return strtod_l(text, nullptr, cLocale()); }
