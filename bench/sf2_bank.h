#pragma once
// The bank both SoundFont benchmarks play: the project's writer, 128 melodic
// programs of one looping one-second sample each (about 11 MB, the size of
// a general MIDI bank), written to a scratch file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/mksf2/SfWriter.h"

inline sf2::Bank benchBank() {
  sf2::Bank b;
  const sf2::Wave kinds[] = {sf2::kSine, sf2::kSaw, sf2::kSquare};
  for (uint16_t program = 0; program < 128; ++program) {
    // 44000 samples: 440 cycles of 100 samples at 44000 Hz, the last cycle looped.
    const int32_t period = 100;
    char name[8];
    std::snprintf(name, sizeof name, "%u", program);
    b.samples.push_back({name, sf2::wave(kinds[program % 3], period, 440, 12000), uint32_t(period * 439),
                         uint32_t(period * 440), 44000, 69, 0});
    b.instruments.push_back({name, {{{sf2::gen(sf2::kSampleModes, 1), sf2::gen(sf2::kSampleId, program)}}}});
    b.presets.push_back({name, program, 0, {{{sf2::gen(sf2::kInstrument, program)}}}});
  }
  return b;
}

// Writes the bank into a new scratch folder; the file's path, empty on failure.
inline std::string writeBenchBank(std::string& folder) {
  char pattern[] = "/tmp/sf2bench-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  folder = pattern;
  const std::string path = folder + "/bench.sf2";
  return sf2::writeFile(path, sf2::bytes(benchBank())) ? path : std::string();
}
