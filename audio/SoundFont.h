#pragma once
// The music's SoundFont 2 bank (eSoundFont) as the music synthesiser plays it:
// samples (SfSample), instruments (eSfInstrument) and presets (eSfPreset), each
// instrument and preset a list of zones (eSfZone) holding generator values.
// Read once when a level's music starts (load through the file layer, or
// loadImage from memory, the fuzz target's entry); the file image is dropped
// after the read. Modulators, the INFO list and sample links are not read.
// findPreset, clear, failure. A sample's data is followed by 8 zero samples:
// the second read of a pair may land 4.35 samples past a loop end at the
// sample's end.
//
// The reader trusts nothing in the file. eRiff walks the chunks from the start,
// descending into every "LIST"; a chunk whose data runs past the image is
// absent. Results 0 loaded, 1 no "RIFF", 3 refused (kBankMalformed; 2, no data,
// cannot come back: the file layer's empty-file fatal is first): a missing
// chunk, a missing terminal record, bag, generator, sample or instrument
// indices outside their chunks or backwards, and sample ranges outside "smpl"
// (end before start included) refuse the whole bank and keep nothing. Global
// zones are merged into the others and removed (the last zone takes the first
// place); a loop end past the data prints "Warning: Sample loop end > size.
// Truncated " with C stdio.
#include <cstdint>
#include <vector>

#include "audio/SynthGenerators.h"
#include "core/lang/String.h"

struct eMixBlock;

// The chunk reader of a RIFF image.
class eRiff {
 public:
  // False when the image does not begin with "RIFF"; any form type is taken.
  bool open(const uint8_t* image, uint32_t size);
  // The data of the first chunk with the id, walking every chunk from the
  // start in file order and descending into every "LIST", so the chunks of
  // all lists read as one sequence; none when absent or when its data runs
  // past the image. *size takes its length.
  const uint8_t* findChunk(const char id[4], uint32_t* size) const;

 private:
  const uint8_t* _image = nullptr;
  uint32_t _size = 0;
};

class SfSample {
 public:
  // Zero samples after the data: the interpolation reads one ahead, and the
  // second sample of a pair may read up to 4.35 samples past a loop end at
  // the sample's end.
  static constexpr uint32_t kGuardSamples = 8;
  // The largest step, in 1/4096 source samples per output sample.
  static constexpr int32_t kMaxStep = 17817;

  // Adds count output samples into the block's accumulators from position
  // (1/4096 samples) at the pitch ratio, the gains (0 up to just below 1,
  // so that a sample times a gain fits 32 bits) moving by the steps (in
  // 1/131072 a pair of output samples). Loops while the
  // mode is 1 or 3 and the loop, moved by the offsets and held inside the
  // sample, spans two samples or more. Returns the new position, or -1 once
  // the sample has ended.
  int64_t mix(const eMixBlock& block, int64_t position, const eLoopInfo& loop, int32_t mode, float ratio,
              float leftGain, float rightGain, int32_t leftStep, int32_t rightStep) const;

  uint32_t _loopStart = 0;  // samples from the sample's start
  uint32_t _loopEnd = 0;
  uint32_t _sampleRate = 0;
  uint32_t _length = 0;
  int8_t _recordedKey = 60;
  int8_t _pitchCorrection = 0;  // cents
  std::vector<int16_t> _data;   // _length samples, then kGuardSamples zeros
  char _sampleName[128] = {};   // letters and digits kept, anything else '_'
  int32_t _outputRate = 44100;
};

class eSfInstrument;

// A key and velocity range with the generators of one bag.
class eSfZone {
 public:
  // Offers the generator to the ranges, then the holders, then the numbers
  // accepted and dropped, then the kind's own numbers (the sample, root key
  // and addresses of an instrument zone; the instrument of a preset zone).
  void setGenerator(int32_t number, int16_t amount, bool presetZone);
  // Takes from a global zone every holder value this zone has not set.
  void merge(const eSfZone& global);
  bool matches(int32_t key, int32_t velocity) const {
    return key >= _keyLow && key <= _keyHigh && velocity >= _velLow && velocity <= _velHigh;
  }

  int32_t _keyLow = 0, _keyHigh = 127;
  int32_t _velLow = 0, _velHigh = 127;
  eEnvelope _volEnv;
  ePitchMod _pitch;
  eModEnvelope _modEnv;
  eVibrato _vibLfo;
  eModulation _modLfo;
  eEffectMod _effects;
  const void* _ref = nullptr;  // the SfSample of an instrument zone, the eSfInstrument of a preset zone
  int32_t _refId = -1;         // its number in the file; -1 for none
  int16_t _rootKey = -1;       // overriding root key; -1 for none
  eLoopInfo _loop;

  const SfSample* sample() const { return static_cast<const SfSample*>(_ref); }
  const eSfInstrument* instrument() const { return static_cast<const eSfInstrument*>(_ref); }
};

class eSfInstrument {
 public:
  ~eSfInstrument();
  std::vector<eSfZone*> _zones;
};

class eSfPreset {
 public:
  ~eSfPreset();
  std::vector<eSfZone*> _zones;
  eString _name;
  int32_t _program = 0;  // wPreset
  int32_t _bank = 0;     // wBank; 128 holds the drum kits
};

class eSoundFont {
 public:
  enum Result {
    kBankLoaded = 0,
    kBankNotRiff = 1,
    // 2 (no data) never comes back: the file layer stops on an empty file.
    kBankMalformed = 3,  // a chunk, terminal record, index or range failed its check
  };

  eSoundFont() = default;
  ~eSoundFont() { clear(); }
  eSoundFont(const eSoundFont&) = delete;
  eSoundFont& operator=(const eSoundFont&) = delete;

  // Reads the bank at path through the file layer; samples play towards the
  // output rate.
  int32_t load(const char* path, int32_t outputRate);
  // The same from a bank image in memory (not kept); name names it.
  int32_t loadImage(const uint8_t* image, uint32_t size, const char* name, int32_t outputRate);
  bool isLoaded() const { return _loaded; }
  // The first preset of the program in the bank, in file order; none when absent.
  const eSfPreset* findPreset(int32_t program, int32_t bank) const;
  // The longest release any voice of the bank plays, in seconds (0 for an
  // empty bank): how long a released note may keep sounding.
  float longestRelease() const;
  void clear();
  // Why the last load failed (empty after a success).
  const char* failure() const { return _failure; }

  const eString& name() const { return _name; }
  const std::vector<eSfPreset*>& presets() const { return _presets; }
  const std::vector<eSfInstrument*>& instruments() const { return _instruments; }
  const std::vector<SfSample*>& samples() const { return _samples; }

 private:
  struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
  };
  // Finds the eight chunks the reader uses.
  bool parse();
  bool readSamples();
  void readSample(const uint8_t* record);
  // The zones of list entry `first` up to `next` of a bag and generator chunk pair.
  bool readZones(std::vector<eSfZone*>& zones, uint32_t first, uint32_t next, const Chunk& bags, const Chunk& gens,
                 bool presetZone);
  bool readInstruments();
  bool readPresets();
  static void applyGlobalZone(std::vector<eSfZone*>& zones);
  // The image is the caller's: nothing points into it after a load.
  void forgetImage();
  bool fail(const char* why);

  eString _name;
  eRiff _riff;
  Chunk _smpl, _shdr, _inst, _ibag, _igen, _phdr, _pbag, _pgen;
  std::vector<eSfPreset*> _presets;
  std::vector<eSfInstrument*> _instruments;
  std::vector<SfSample*> _samples;
  bool _loaded = false;
  int32_t _outputRate = 44100;
  const char* _failure = "";
};
