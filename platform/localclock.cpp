#include "platform/localclock.h"

#include <ctime>

namespace {
eTimeOfDay systemTimeOfDay() {
  const time_t now = std::time(nullptr);
  tm local{};
  // Thread-safe, and it applies the zone rules (TZ) like the system's own.
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

eTimeOfDaySource timeOfDaySource = systemTimeOfDay;
}  // namespace

eTimeOfDay getLocalTimeOfDay() { return timeOfDaySource(); }

void setTimeOfDaySource(eTimeOfDaySource source) { timeOfDaySource = source ? source : systemTimeOfDay; }
