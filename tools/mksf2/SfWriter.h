#pragma once
// SoundFont 2 banks written by the project (tools/mksf2, library sf2writer):
// the tests' fixtures, the fuzz seeds and the game's own banks (mksf2). A bank
// is described (sf2::Bank) by its samples (generated waveforms), instruments
// and presets; records() lays it out as the file's records (sf2::Records),
// which a test may damage before bytes() writes them. The game's bank
// (projectBank): sine, saw and square looping one cycle, a layered preset, a
// bank-128 drum kit; at most two zones a note (mostZonesPerNote, checked
// against the player's 4). mksf2 OUT.sf2, mksf2 --check BANK.sf2, mksf2 --seeds
// DIR.
#include <cstdint>
#include <string>
#include <vector>

class eSoundFont;

namespace sf2 {

struct Gen {
  uint16_t number;
  uint16_t amount;  // signed, or low and high byte of a range
};
inline Gen gen(uint16_t number, int32_t amount) { return {number, uint16_t(int16_t(amount))}; }
inline Gen range(uint16_t number, uint8_t low, uint8_t high) { return {number, uint16_t(low | high << 8)}; }

// Generator numbers the project's banks and tests use.
enum : uint16_t {
  kStartLoopOffset = 2,
  kEndLoopOffset = 3,
  kModLfoToPitch = 5,
  kVibLfoToPitch = 6,
  kModEnvToPitch = 7,
  kModLfoToVolume = 13,
  kPan = 17,
  kDelayModLfo = 21,
  kFreqModLfo = 22,
  kDelayVibLfo = 23,
  kFreqVibLfo = 24,
  kAttackModEnv = 26,
  kDecayModEnv = 28,
  kSustainModEnv = 29,
  kDelayVolEnv = 33,
  kAttackVolEnv = 34,
  kHoldVolEnv = 35,
  kDecayVolEnv = 36,
  kSustainVolEnv = 37,
  kReleaseVolEnv = 38,
  kInstrument = 41,
  kKeyRange = 43,
  kVelRange = 44,
  kStartLoopCoarseOffset = 45,
  kInitialAttenuation = 48,
  kEndLoopCoarseOffset = 50,
  kCoarseTune = 51,
  kFineTune = 52,
  kSampleId = 53,
  kSampleModes = 54,
  kScaleTuning = 56,
  kOverridingRootKey = 58,
};

// A zone without an instrument (preset) or sample (instrument) generator is
// a global zone when it comes first.
struct Zone {
  std::vector<Gen> gens;
};

struct Sample {
  std::string name;
  std::vector<int16_t> data;
  uint32_t loopStart = 0, loopEnd = 0;  // from the sample's start
  uint32_t rate = 44100;
  uint8_t key = 60;
  int8_t correction = 0;
};

struct Instrument {
  std::string name;
  std::vector<Zone> zones;
};

struct Preset {
  std::string name;
  uint16_t program = 0, bank = 0;
  std::vector<Zone> zones;
};

struct Bank {
  std::string name = "zib2 bank";
  std::vector<Sample> samples;
  std::vector<Instrument> instruments;
  std::vector<Preset> presets;
};

// The file's records, terminal records included.
struct PresetHeader {
  std::string name;
  uint16_t program, bank, bagIndex;
};
struct InstrumentHeader {
  std::string name;
  uint16_t bagIndex;
};
struct Bag {
  uint16_t genIndex;
};
struct SampleHeader {
  std::string name;
  uint32_t start, end, loopStart, loopEnd, rate;
  uint8_t key;
  int8_t correction;
};
struct Records {
  std::string name;
  std::vector<int16_t> smpl;  // every sample followed by 46 zero samples
  std::vector<PresetHeader> phdr;
  std::vector<Bag> pbag;
  std::vector<Gen> pgen;
  std::vector<InstrumentHeader> inst;
  std::vector<Bag> ibag;
  std::vector<Gen> igen;
  std::vector<SampleHeader> shdr;
  std::vector<std::string> omit;  // chunk ids left out of the file
};

// Zone generators go out in the format's order: key range, velocity range,
// the others, the instrument or sample last.
Records records(const Bank& bank);
std::vector<uint8_t> bytes(const Records& records);
inline std::vector<uint8_t> bytes(const Bank& bank) { return bytes(records(bank)); }
// Writes the bytes to the path; false when it cannot.
bool writeFile(const std::string& path, const std::vector<uint8_t>& data);

// Waveforms: one cycle is `period` samples, `cycles` cycles long, at the
// amplitude.
enum Wave { kSine, kSaw, kSquare };
std::vector<int16_t> wave(Wave kind, int32_t period, int32_t cycles, int16_t amplitude);
// A noise burst that decays to silence over n samples (drums), from a fixed seed.
std::vector<int16_t> noiseBurst(int32_t n, int16_t amplitude);

// The game's bank: sine, saw and square instruments looping one cycle of
// `period` samples at 440 Hz (recorded key 69), a layered preset, and a
// bank-128 drum kit of noise bursts; no note meets more than two zones.
Bank projectBank(int32_t period);

// The most instrument zones any note of any preset starts (key 0..127,
// velocity 1..127); the player sounds at most kMaxZonesPerNote.
constexpr int32_t kMaxZonesPerNote = 4;
int32_t mostZonesPerNote(const eSoundFont& bank);

}  // namespace sf2
