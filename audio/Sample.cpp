/*
 * Turns PCM WAV data into samples that can be played. loadWave reads a file through the file layer
 * and readWave copies bytes from memory; both hand the bytes to parseWave. parseWave walks the
 * RIFF chunks, checks the format and calls convertWave, which writes 16-bit mono data at no more
 * than 22050 Hz into wave.data. The eSample constructor then copies that data into a buffer of the
 * sound device, builds the peak envelope if asked, and frees wave.data. The same eWave cannot make
 * a second sample.
 */
#include "audio/Sample.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/SoundDevice.h"
#include "core/error.h"
#include "core/io/FS.h"
#include "core/lang/Exception.h"

namespace {

// Each constructor raises this count, even one given skipData, and each destructor lowers it.
int32_t liveSamples = 0;

// The whole part; positions near 2^32 round up to it in single precision
// and keep the largest value.
uint32_t truncated(float v) { return v < 4294967296.0f ? uint32_t(v) : UINT32_MAX; }

// memcpy reads the four bytes at any alignment, so a chunk at an odd offset is read without an
// unaligned access.
uint32_t word(const uint8_t* at) {
  uint32_t n;
  std::memcpy(&n, at, 4);
  return n;
}

// Both reporters never return. This lets callers use a chunk pointer right after the check without
// testing it again.
[[noreturn]] void missingChunk(const char* code, const char* path) {
  errno = 0;
  E_FATAL("Chunk %s, not found inf file %s", code, path);
}

[[noreturn]] void unsupportedChunk(const char* code, const char* path) {
  errno = 0;
  E_FATAL("Not supported %s chunk in file %s", code, path);
}

// The content of a RIFF form's first chunk with each code, found by walking
// the chunk list by its sizes (content never passes for a chunk header).
struct eWaveChunks {
  const uint8_t* fmt = nullptr;
  const uint8_t* smpl = nullptr;
  const uint8_t* data = nullptr;
  uint32_t fmtSize = 0, smplSize = 0, dataSize = 0;
};

// When a code appears more than once, the first chunk with that code is the one kept. Nothing is
// returned unless the file has a 12-byte RIFF/WAVE header.
eWaveChunks walkChunks(const uint8_t* bytes, uint32_t size, const char* path) {
  if (size < 8 || std::memcmp(bytes, "RIFF", 4) != 0) missingChunk("RIFF", path);
  if (size < 12 || std::memcmp(bytes + 8, "WAVE", 4) != 0) missingChunk("WAVE", path);
  eWaveChunks found;
  // The form's own size is not trusted: the list runs to the file's end, and
  // trailing bytes too short for a chunk header are ignored.
  for (uint64_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = bytes + at;
    const uint32_t length = word(chunk + 4);
    // The loop condition guarantees at + 8 <= size, so this subtraction cannot wrap. For example,
    // with size 100 and at 92 the room left is 0, and a chunk of length 1 is fatal.
    if (length > size - at - 8) {
      char code[5] = {};
      std::memcpy(code, chunk, 4);
      errno = 0;
      E_FATAL("Chunk %s, too long in file %s", code, path);
    }
    auto take = [&](const char* want, const uint8_t*& content, uint32_t& contentSize) {
      if (content || std::memcmp(chunk, want, 4) != 0) return;
      content = chunk + 8;
      contentSize = length;
    };
    take("fmt ", found.fmt, found.fmtSize);
    take("smpl", found.smpl, found.smplSize);
    take("data", found.data, found.dataSize);
    // The position is 64-bit, so a length near 2^32 cannot wrap it. For example, a 5-byte chunk
    // moves the position 14 bytes. A pad byte past the end just ends the loop.
    at += 8 + uint64_t(length) + (length & 1);  // odd chunks carry a pad byte
  }
  return found;
}

// Finds the chunks of the file bytes held and converts the sound.
void parseWave(eWave& wave, const char* path) {
  // fileBytes was filled by loadWave or readWave. Every chunk pointer points into it.
  const eWaveChunks chunks = walkChunks(wave.fileBytes, wave.fileSize, path);
  if (!chunks.fmt) missingChunk("fmt ", path);
  // PCM's format may carry an extension size (18 bytes); the first 16 are
  // the same.
  if (chunks.fmtSize < sizeof wave.format) unsupportedChunk("fmt ", path);
  std::memcpy(&wave.format, chunks.fmt, sizeof wave.format);
  if (chunks.smpl) {
    // Only a sampler chunk with exactly one loop (60 bytes) is accepted. A chunk with more loops
    // is refused.
    if (chunks.smplSize != sizeof wave.sampler) unsupportedChunk("smpl", path);
    std::memcpy(&wave.sampler, chunks.smpl, sizeof wave.sampler);
  }
  errno = 0;
  if (wave.format.formatTag != WAVE_FORMAT_PCM) E_FATAL("Only PCM waves are supported  !. File %s \n", path);
  if (wave.format.channels != 1) E_FATAL("Only mono waves are supported !. File %s \n", path);
  if (wave.format.bitsPerSample != 8 && wave.format.bitsPerSample != 16)
    E_FATAL("Only 8 and 16 bits sample are supported!. File %s \n", path);
  // A rate of 0 leaves nothing to convert by.
  if (wave.format.samplesPerSec == 0) unsupportedChunk("fmt ", path);
  if (!chunks.data) missingChunk("data", path);

  // For example, 44100 Hz becomes 22050, while 11025 Hz stays as it is.
  wave.targetRate = std::min<uint32_t>(wave.format.samplesPerSec, 22050);
  convertWave(wave, chunks.data, chunks.dataSize);
  // The format is rewritten to describe the converted data. For example, with 22050 Hz mono,
  // blockAlign is 2 and avgBytesPerSec is 44100.
  wave.format.bitsPerSample = 16;
  wave.format.samplesPerSec = wave.targetRate;
  wave.format.blockAlign = uint16_t(wave.format.channels * 2);
  wave.format.avgBytesPerSec = wave.format.blockAlign * wave.targetRate;
  // This runs only after convertWave has copied from the data chunk, because that chunk points
  // into these bytes.
  delete[] wave.fileBytes;
  wave.fileBytes = nullptr;
}

}  // namespace

eWave::~eWave() {
  delete[] fileBytes;
  delete[] data;
}

// The data is stored exactly as given, with no conversion. The sample made from it keeps this rate
// and width.
void eWave::fromMemory(const void* bytes, const eWaveFormat& waveFormat, uint32_t byteCount, uint32_t loopStart,
                       uint32_t loopEnd) {
  name = "createIndirectSample";
  format = Format{waveFormat.formatTag,      waveFormat.channels,   waveFormat.samplesPerSec,
                  waveFormat.avgBytesPerSec, waveFormat.blockAlign, waveFormat.bitsPerSample};
  sampler = {};
  if (loopStart != loopEnd) {
    sampler.header[7] = 1;  // one loop
    sampler.start = loopStart;
    sampler.end = loopEnd;
  }
  errno = 0;
  if (format.formatTag != WAVE_FORMAT_PCM) E_FATAL("Only PCM waves are supported  !. ");
  if (format.channels != 1) E_FATAL("Only mono waves are supported !. ");
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) E_FATAL("Only 8 and 16 bits sample are supported!");
  // Any earlier data is freed, so calling this again does not leak.
  delete[] data;
  data = new uint8_t[byteCount];
  std::memcpy(data, bytes, byteCount);
  dataSize = byteCount;
}

// A name that makes the path longer than 1023 characters is cut short by snprintf.
void loadWave(eWave& wave, const char* name, bool pathGiven) {
  wave.name = name;
  char path[1024];
  std::snprintf(path, sizeof path, pathGiven ? "%s" : "sound/%s", name);
  const int file = eFS::openGroupFile(path);
  const int32_t size = eFS::getFileSize(file);
  wave.fileBytes = new uint8_t[size_t(std::max(size, 0))];
  wave.fileSize = uint32_t(std::max(size, 0));
  // On a short read the bytes are freed and the file is closed before the exception leaves, so
  // nothing is left open or held.
  if (eFS::read(file, wave.fileBytes, size) < size) {
    delete[] wave.fileBytes;
    wave.fileBytes = nullptr;
    eFS::closeFile(file);
    char text[1100];
    std::snprintf(text, sizeof text, "Error reading file%s", path);
    throw eFileNotFoundException(eString(text));
  }
  eFS::closeFile(file);
  parseWave(wave, path);
}

// The caller keeps its own bytes. With size 0 there is no RIFF header, so the load is fatal.
void readWave(eWave& wave, const uint8_t* bytes, uint32_t size, const char* path) {
  delete[] wave.fileBytes;
  wave.fileBytes = new uint8_t[size];
  if (size) std::memcpy(wave.fileBytes, bytes, size);
  wave.fileSize = size;
  parseWave(wave, path);
}

// For 16-bit data, a trailing odd byte is dropped from n. r is at most 1 and h at least 1. For
// example, 1000 samples at 44100 Hz give r 0.5, count 500 and h 2, so output sample i reads source
// position 2i. The loop points shrink by the same factor.
void convertWave(eWave& wave, const uint8_t* chunk, uint32_t chunkBytes) {
  const bool wide = wave.format.bitsPerSample == 16;
  const uint32_t n = wide ? chunkBytes / 2 : chunkBytes;
  const float r = float(wave.targetRate) / float(wave.format.samplesPerSec);
  const float h = float(wave.format.samplesPerSec) / float(wave.targetRate);
  // Single precision rounds counts above 2^24 to even ones, upwards too: the
  // count never passes the samples held.
  const uint32_t count = std::min(truncated(float(n) * r), n);
  wave.dataSize = 2 * count;
  delete[] wave.data;
  wave.data = new uint8_t[wave.dataSize];
  wave.sampler.start = truncated(float(wave.sampler.start) / h);
  wave.sampler.end = truncated(float(wave.sampler.end) / h);
  // When the rate and width already match, the bytes are copied as they are. dataSize is 2 *
  // count, which never exceeds chunkBytes.
  if (wave.targetRate == wave.format.samplesPerSec && wide) {
    std::memcpy(wave.data, chunk, wave.dataSize);
    return;
  }
  auto source = [&](uint32_t k) -> float {
    // An unsigned 8-bit value is centred on 128 and scaled by 256. So 0 becomes -32768 and 255
    // becomes 32512.
    if (!wide) return float((int32_t(chunk[k]) - 128) * 256);
    int16_t v;
    std::memcpy(&v, chunk + size_t(k) * 2, 2);
    return float(v);
  };
  for (uint32_t i = 0; i < count; ++i) {
    const float p = float(i) * h;
    const uint32_t k = uint32_t(p);
    // If a rounded position reaches past the last sample, the step is printed and the run ends.
    if (k >= n) {
      std::printf("%s: step %u, index %u of %u, %u\n", wave.name.c_str(), i, k * (wide ? 2 : 1), n, 2 * n);
      errno = 0;
      E_FATAL("waves, convertWave()");
    }
    // At the last sample the second point repeats the first, so the read stays inside the chunk.
    const uint32_t second = k + 1 < n ? k + 1 : k;
    const float f = p - float(k);
    const float a = source(k);
    // Linear interpolation. For example, 32000 Hz to 22050 Hz gives h of about 1.451. At i = 1, k
    // is 1 and f is about 0.451, so v = s1 + (s2 - s1) * 0.451.
    const float v = a + (source(second) - a) * f;
    const float whole = wide ? std::ceil(v) : std::floor(v);
    const int16_t out = int16_t(std::clamp(whole, -32768.0f, 32767.0f));
    std::memcpy(wave.data + size_t(i) * 2, &out, 2);
  }
}

// With skipData there is no buffer and no envelope, and wave.data stays with the wave, whose
// destructor frees it.
eSample::eSample(eWave& wave, bool withEnvelope, bool skipData)
    : _name(wave.name),
      _format(makeWaveFormat(wave.format.samplesPerSec, wave.format.bitsPerSample, wave.format.channels)),
      _dataSize(wave.dataSize),
      _loopStart(wave.sampler.start),
      _loopEnd(wave.sampler.end),
      _dataSkipped(skipData) {
  ++liveSamples;
  if (skipData) return;
  if (!eAudio::isSoundOff() && eAudio::getDirectSound()) {
    eBufferDesc desc;
    desc.size = 36;
    desc.flags =
        DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE;
    desc.bufferBytes = _dataSize;
    desc.format = &_format;
    E_SOUND_CALL(eAudio::getDirectSound()->createSoundBuffer(&desc, &_buffer), "Cant create sound buffer !");
    void* region = nullptr;
    uint32_t regionBytes = 0;
    // A lost buffer is restored and locked again one time. Any other failure goes to E_SOUND_CALL.
    HRESULT locked = _buffer->lock(0, 0, &region, &regionBytes, DSBLOCK_ENTIREBUFFER);
    if (locked == DSERR_BUFFERLOST) {
      E_SOUND_CALL(_buffer->restore(), "Restore");
      E_SOUND_CALL(_buffer->lock(0, 0, &region, &regionBytes, DSBLOCK_ENTIREBUFFER), "Lock Sound Buffer");
    } else {
      E_SOUND_CALL(locked, "");
    }
    // At most the locked region is written, even if the data is longer.
    std::memcpy(region, wave.data, std::min(regionBytes, _dataSize));
    E_SOUND_CALL(_buffer->unlock(region, regionBytes), "Unlock Sound Bufer");
  }
  // The envelope is built even in sound-off mode, because it needs only the data.
  if (withEnvelope) makeEnvelope(wave.data);
  delete[] wave.data;
  wave.data = nullptr;
}

eSample::~eSample() {
  --liveSamples;
  if (_buffer) _buffer->release();
  delete[] _envelope;
}

// One peak per 367 samples (about 1/60 s at 22050 Hz); a shorter last group
// gives none.
void eSample::makeEnvelope(const uint8_t* data) {
  // The count comes from the byte size, so it can be higher than the number of groups stored. For
  // example, 44100 bytes (22050 samples) give a count of 61, but only 60 full groups. Entries that
  // are not written stay zero.
  _envelopeCount = int32_t(_dataSize / 735 + 1);
  const int32_t capacity = _envelopeCount + 128;
  _envelope = new int16_t[size_t(capacity)]();
  // The starting values are plus and minus 32000, not the int16 limits. A group whose samples all
  // lie inside that range is therefore measured against these starting values.
  int32_t low = 32000, high = -32000, inGroup = 0, stored = 0;
  // A trailing odd byte is skipped. Storing stops at capacity.
  for (uint32_t i = 0; i + 1 < _dataSize && stored < capacity; i += 2) {
    int16_t v;
    std::memcpy(&v, data + i, 2);
    low = std::min<int32_t>(low, v);
    high = std::max<int32_t>(high, v);
    if (++inGroup == 367) {
      // For example, a group with a low of -20000 and a high of 15000 stores 20000. A low of
      // -32768 is clamped to 32767.
      _envelope[stored++] = int16_t(std::min(std::max(-low, high), 32767));
      low = 32000;
      high = -32000;
      inGroup = 0;
    }
  }
}

// When there is no device, DSERR_INVALIDCALL is passed on, so the failure is reported under the
// label getDirectSound.
void eSample::duplicateBuffer(eSoundBuffer** out) {
  E_SOUND_CALL(eAudio::getDirectSound() ? eAudio::getDirectSound()->duplicateSoundBuffer(_buffer, out) : DSERR_INVALIDCALL,
               "getDirectSound");
}

int32_t eSample::liveCount() { return liveSamples; }
