#pragma once
// Decimal conversions of the text readers, independent of the process locale
// (a desktop locale would otherwise read "1.5" as 1).
#include <cstdint>

// As the C library's atoi: leading blanks, an optional sign, then digits up to
// the first other character; 0 without digits. Values beyond int32 saturate.
int32_t textToInt(const char* text);
// The same, also giving where the number ended: text itself when it has none.
int32_t textToInt(const char* text, const char** end);

// As the C library's atof in the "C" locale.
double textToDouble(const char* text);
// The same, also giving where the number ended: text itself when it has none.
double textToDouble(const char* text, const char** end);
