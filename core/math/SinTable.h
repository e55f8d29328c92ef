#pragma once
// Sine of binary angles in steps of 16 units: entry i is sin(16 i · 2π / 65536)
// for a full turn plus a quarter, so a cosine is the sine 1024 entries on.
inline constexpr int kSinTableSize = 5121;
extern float sinTable[kSinTableSize];

// Fills the table; the program's entry calls it once before anything reads it.
void initSinTable();
