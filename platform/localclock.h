#pragma once
// The local time of day of the player's machine (the clock props show it).
// Tests replace the source, as they replace the counter's clock.
//
// getLocalTimeOfDay gives hour, minute and second of the local zone
// (localtime_r); setTimeOfDaySource is for tests.
#include <cstdint>

struct eTimeOfDay {
  int32_t hour = 0;    // 0..23
  int32_t minute = 0;  // 0..59
  int32_t second = 0;  // 0..60 (a leap second)
};

// Now, in the local time zone.
eTimeOfDay getLocalTimeOfDay();

// Tests replace the source (null: the system's local time again).
using eTimeOfDaySource = eTimeOfDay (*)();
void setTimeOfDaySource(eTimeOfDaySource source);
