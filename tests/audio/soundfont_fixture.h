#pragma once
// Banks for the reader's and the voice's tests, from the project's writer,
// read from memory; and packets rendered into fresh accumulators.
#include <gtest/gtest.h>

#include <vector>

#include "audio/Mixer.h"
#include "audio/SoundFont.h"
#include "audio/SynthVoice.h"
#include "tools/mksf2/SfWriter.h"

// Loads the records' bytes; the test fails when the bank is refused.
inline void bankLoadRecords(eSoundFont& bank, const sf2::Records& records) {
  const std::vector<uint8_t> image = sf2::bytes(records);
  ASSERT_EQ(eSoundFont::kBankLoaded, bank.loadImage(image.data(), uint32_t(image.size()), "music/test.sf2", 44100))
      << bank.failure();
}
inline void bankLoad(eSoundFont& bank, const sf2::Bank& description) {
  bankLoadRecords(bank, sf2::records(description));
}

// A bank of one sample played by one instrument zone with the generators
// given, under one preset zone with its own.
inline sf2::Bank bankOfOneZone(std::vector<int16_t> data, std::vector<sf2::Gen> zone,
                               std::vector<sf2::Gen> presetZone = {}, uint32_t loopStart = 0, uint32_t loopEnd = 0,
                               uint32_t rate = 44100, uint8_t key = 60) {
  sf2::Bank b;
  b.samples.push_back({"s", std::move(data), loopStart, loopEnd, rate, key, 0});
  zone.push_back(sf2::gen(sf2::kSampleId, 0));
  b.instruments.push_back({"i", {{zone}}});
  presetZone.push_back(sf2::gen(sf2::kInstrument, 0));
  b.presets.push_back({"p", 0, 0, {{presetZone}}});
  return b;
}

// One packet of the mixer's size at a note time.
struct SynthPacket {
  std::vector<int32_t> left = std::vector<int32_t>(eMixer::kPacketSamples);
  std::vector<int32_t> right = std::vector<int32_t>(eMixer::kPacketSamples);
  eMixBlock block(int32_t noteTimeMs) { return {left.data(), right.data(), eMixer::kPacketSamples, 44100, noteTimeMs}; }
};

// A voice of the bank's first preset zone and its first instrument zone.
struct SynthVoiceOfBank {
  eSoundFont bank;
  eChannelCtrl voice;
  int32_t packets = 0;  // rendered so far; each 18 ms

  void start(const sf2::Bank& description, int32_t key, int32_t velocity = 127) {
    bankLoad(bank, description);
    const eSfZone* presetZone = bank.presets()[0]->_zones[0];
    voice.start(key, velocity, presetZone->instrument()->_zones[0], presetZone);
  }
  // Renders the next packet at volume 1, centre pan, player volume 1, no bend.
  bool next(SynthPacket& packet, bool held, float pan = 0.5f) {
    eMixBlock block = packet.block(packets++ * 18);
    return voice.render(block, held, 1, pan, 1, 0, 1);
  }
};
