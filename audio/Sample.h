#pragma once
// One sound held in memory (eSample, an eRefCounter with the type information
// of its base), and the WAV reader that makes it (eWave). A sample keeps its
// whole sound in one secondary buffer of the sound device, which every voice
// duplicates, with loop points and the optional peak envelope (one entry per
// 367 samples). WAV files are converted on loading (convertWave) to 16-bit mono
// at no more than 22050 Hz (single-precision interpolation, 8-bit results
// rounded down, 16-bit up), so playback never converts. loadWave reads through
// the file layer, readWave bytes in memory (the fuzz target's entry). The
// reader scans for the first occurrence of each chunk code anywhere and bounds
// every chunk it reads by the bytes held (a chunk running past the end is "not
// found").
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "platform/sound.h"

// The loader's working record while one sample is made.
struct eWave {
  eString name;
  uint8_t* fileBytes = nullptr;  // the whole file, freed when loading ends
  uint8_t* data = nullptr;       // the converted sound, freed by the sample
  uint32_t fileSize = 0;
  uint32_t dataSize = 0;
  uint32_t targetRate = 22050;
  uint16_t targetBits = 16;
  // The "fmt " chunk's 16 bytes.
  struct Format {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
  } format = {};
  // The "smpl" chunk's 60 bytes (zero without one): nine header words and one loop.
  struct Sampler {
    uint32_t header[9];
    uint32_t cuePointId, type, start, end, fraction, playCount;
  } sampler = {};

  eWave() = default;
  eWave(const eWave&) = delete;
  eWave& operator=(const eWave&) = delete;
  ~eWave();

  // Raw mono PCM as it is (any rate, 8 or 16 bits), named
  // "createIndirectSample"; a loop when the two positions differ.
  void fromMemory(const void* bytes, const eWaveFormat& waveFormat, uint32_t byteCount, uint32_t loopStart,
                  uint32_t loopEnd);
};

// Reads "sound/<name>" (or the name itself when pathGiven) through the file
// layer and converts it. A file that cannot be opened or read whole throws
// eFileNotFoundException; a malformed one is fatal.
void loadWave(eWave& wave, const char* name, bool pathGiven);
// The same from bytes in memory (copied); path names the file in messages.
void readWave(eWave& wave, const uint8_t* bytes, uint32_t size, const char* path);
// Converts the data chunk to the target rate and 16 bits; scales the loop.
void convertWave(eWave& wave, const uint8_t* chunk, uint32_t chunkBytes);

class eSample : public eRefCounter {
 public:
  // Takes the wave's converted data into a new buffer of the device (none in
  // sound-off mode or with skipData) and, when asked, its peak envelope.
  eSample(eWave& wave, bool withEnvelope, bool skipData);
  ~eSample() override;

  bool isLooped() const { return _loopStart != _loopEnd; }
  // A new buffer sharing the sound; fatal when the device refuses.
  void duplicateBuffer(eSoundBuffer** out);
  const eString& getName() const { return _name; }
  const int16_t* getEnvelope() const { return _envelope; }
  int32_t getEnvelopeCount() const { return _envelope ? _envelopeCount : 0; }
  // Entries the envelope array has room for.
  int32_t getEnvelopeCapacity() const { return _envelope ? _envelopeCount + 128 : 0; }
  const eWaveFormat& getFormat() const { return _format; }
  uint32_t getDataSize() const { return _dataSize; }
  uint32_t getLoopStart() const { return _loopStart; }
  uint32_t getLoopEnd() const { return _loopEnd; }
  bool isDataSkipped() const { return _dataSkipped; }
  eSoundBuffer* getBuffer() const { return _buffer; }

  // Samples alive now.
  static int32_t liveCount();

 private:
  void makeEnvelope(const uint8_t* data);

  eString _name;
  eWaveFormat _format;
  uint32_t _dataSize = 0;
  uint32_t _loopStart = 0;
  uint32_t _loopEnd = 0;
  int16_t* _envelope = nullptr;
  int32_t _envelopeCount = 0;
  bool _dataSkipped = false;
  eSoundBuffer* _buffer = nullptr;
};
