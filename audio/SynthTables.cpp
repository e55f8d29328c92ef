/*
 * Builds the four gain tables once, on the first call of get(), from powers of ten and from powers
 * of the key fraction.
 */
#include "audio/SynthTables.h"

#include <cmath>

const eSynthTables& eSynthTables::get() {
  static const eSynthTables tables;
  return tables;
}

eSynthTables::eSynthTables() {
  for (int i = 0; i <= 1000; ++i) _decibel[i] = float(std::pow(10.0, i / 200.0) / 1e5);
  // Dividing by this makes entry 1440 exactly 1.
  const double softTop = std::pow(10.0, 1440 / 650.0);
  for (int i = 0; i <= 1440; ++i) _softAttenuation[i] = float(std::pow(10.0, i / 650.0) / softTop);
  for (int i = 0; i < 128; ++i) {
    _velocity[i] = float(std::pow(i / 127.0, 2.3));
    _volume[i] = float(std::pow(i / 127.0, 1.9408));
  }
}
