#pragma once
// The synthesiser's four look-up tables (eSynthTables::get() gives them), built
// once on first use, so that a voice evaluates its gains per packet without
// powers: decibels in 0.1 dB steps, the soft attenuation curve of the initial
// attenuation, and the velocity and volume curves. Every look-up limits its
// entry to the table.
#include <cstdint>

class eSynthTables {
 public:
  static const eSynthTables& get();

  // 10^((i - 1000) / 200): entry 1000 is 1, entry 0 is -100 dB.
  float decibel(float entry) const { return _decibel[index(entry, 1000)]; }
  // 10^((i - 1440) / 650): 1440 cB of attenuation give 44.3 dB, not 144.
  float softAttenuation(float entry) const { return _softAttenuation[index(entry, 1440)]; }
  // (i / 127)^2.3 and (i / 127)^1.9408.
  float velocity(int32_t entry) const { return _velocity[index(float(entry), 127)]; }
  float volume(int32_t entry) const { return _volume[index(float(entry), 127)]; }

 private:
  eSynthTables();
  // The entry number truncated and limited to 0..last (NaN gives 0).
  static int32_t index(float entry, int32_t last) {
    if (!(entry > 0)) return 0;
    return entry >= float(last) ? last : int32_t(entry);
  }

  float _decibel[1001];
  float _softAttenuation[1441];
  float _velocity[128];
  float _volume[128];
};
