#pragma once
// How loud the mix a scripted run pulls was, a line per level played (not a
// frame line: the music's stream thread refills in its own time, so the
// figures may differ between two runs of one script, while the frame log may
// not): "mix LEVEL frames N heard H peak P", the frames mixed while the level
// was played, those of them holding a sample other than 0, and the largest
// sample's size (0 to 32768). A level's line is written when another level is
// mixed, and the last one's as the program ends. CI reads it: a level whose
// sounds play mixes more than zeros.
#include <cstdint>
#include <string>

struct eMixLog {
  // One frame's interleaved mix, pulled while that level was played.
  void add(const std::string& level, const int16_t* samples, int32_t count);
  // The line of the level mixed last, if any frame was; then none.
  void flush();

  std::string _level;
  int32_t _frames = 0;
  int32_t _heard = 0;
  int32_t _peak = 0;
};
