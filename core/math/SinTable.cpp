/*
 * Fills the sine table that SinTable.h declares.
 */
#include "core/math/SinTable.h"

#include <cmath>

float sinTable[kSinTableSize];

void initSinTable() {
  // Entry 1024 is 16384 of 65536 units, a quarter turn, so its sine is 1.
  for (int i = 0; i < kSinTableSize; ++i) sinTable[i] = float(std::sin(16.0 * i * 2 * M_PI / 65536));
}
