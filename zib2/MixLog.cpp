/*
 * Each add folds one frame's samples into running counts for the current level; a change of level,
 * or a flush, prints those counts and resets them.
 */
#include "zib2/MixLog.h"

#include <cstdio>
#include <cstdlib>

void eMixLog::add(const std::string& level, const int16_t* samples, int32_t count) {
  if (level != _level) {
    flush();
    _level = level;
  }
  int32_t peak = 0;
  for (int32_t i = 0; i < count; ++i)
    if (const int32_t size = std::abs(int32_t(samples[i])); size > peak) peak = size;
  ++_frames;
  if (peak > 0) ++_heard;
  if (peak > _peak) _peak = peak;
}

void eMixLog::flush() {
  if (_frames > 0) std::printf("mix %s frames %i heard %i peak %i\n", _level.c_str(), _frames, _heard, _peak);
  _frames = _heard = _peak = 0;
}
