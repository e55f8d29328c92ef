#pragma once
// The engine's one shared random generator: every user advances the same sequence.
#include <cstdint>

// 18 at program start; never reseeded.
extern uint32_t g_randomSeed;

// The next value in [0, 1): seed = seed × 214013 + 2531011, value seed / 2^32.
float nextRandom();
