/*
 * Parses decimal integers and doubles with the C library's locale-taking functions, always in the
 * C locale, and clamps integers to the int32 range.
 */
#include "core/TextNumber.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t cLocale() {
  // Created once on first use and kept for the life of the process.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

}  // namespace

int32_t textToInt(const char* text) { return textToInt(text, nullptr); }

int32_t textToInt(const char* text, const char** end) {
  char* stop = nullptr;
  const long long v = strtoll_l(text, &stop, 10, cLocale());
  if (end) *end = stop;
  // Example: 3000000000 returns 2147483647.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double textToDouble(const char* text) { return textToDouble(text, nullptr); }

double textToDouble(const char* text, const char** end) {
  char* stop = nullptr;
  const double v = strtod_l(text, &stop, cLocale());
  if (end) *end = stop;
  return v;
}
