/*
 * Parses a SoundFont 2 image into owned samples, instruments and presets, refusing the whole bank
 * on any bad index or range. loadImage opens the RIFF image, parse locates the eight chunks, and
 * then samples, instruments and presets are read in that order. The order matters because
 * instrument zones resolve their sample numbers against _samples and preset zones resolve theirs
 * against _instruments. The Chunk pointers point into the caller's image only during the read, and
 * forgetImage drops them before loadImage returns. clear deletes everything, so a refused bank
 * keeps nothing but its failure text.
 */
#include "audio/SoundFont.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/io/FS.h"
#include "core/platform/mem.h"

namespace {

// Little-endian reads; the caller must already have checked that the bytes lie inside the chunk.
uint16_t word16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Record sizes in bytes of the phdr, inst and shdr headers and the bag and generator entries.
constexpr uint32_t kPhdrSize = 38, kInstSize = 22, kShdrSize = 46, kBagSize = 4, kGenSize = 4;

// The number of records before the terminal one, whose name begins with
// the mark; -1 when the chunk has no terminal record.
int64_t recordsBefore(const uint8_t* chunk, uint32_t size, uint32_t recordSize, const char* mark) {
  // Only whole records are scanned and only the first three bytes of each name are compared, so
  // "EOS" matches "EOS" followed by anything.
  for (uint32_t i = 0; i < size / recordSize; ++i)
    if (std::memcmp(chunk + uint64_t(i) * recordSize, mark, 3) == 0) return i;
  return -1;
}

}  // namespace

bool eRiff::open(const uint8_t* image, uint32_t size) {
  _image = image;
  _size = size;
  // Only the 12-byte RIFF header is checked here; the form type at bytes 8 to 11 is never
  // compared.
  return size >= 12 && std::memcmp(image, "RIFF", 4) == 0;
}

const uint8_t* eRiff::findChunk(const char id[4], uint32_t* size) const {
  // Chunks start after the 12-byte RIFF header. A LIST is entered by skipping only its own 12-byte
  // header (id, size and list type), so its sub-chunks are walked as if they were top-level ones.
  uint64_t at = 12;
  while (at + 8 <= _size) {
    const uint8_t* chunk = _image + at;
    const uint32_t length = dword(chunk + 4);
    if (std::memcmp(chunk, "LIST", 4) == 0) {
      at += 12;
      continue;
    }
    if (std::memcmp(chunk, id, 4) == 0) {
      // The first chunk with a matching id ends the search even when it is truncated, so a later
      // intact copy is never found.
      if (at + 8 + length > _size) return nullptr;
      *size = length;
      return chunk + 8;
    }
    // 64-bit arithmetic keeps a huge length from wrapping the cursor back into the image.
    at += 8 + uint64_t(length);
  }
  return nullptr;
}

void eSfZone::setGenerator(int32_t number, int16_t amount, bool presetZone) {
  // Range generators pack low and high in the two bytes; for example, amount 0x7F10 gives low 16
  // and high 127.
  const uint16_t bytes = uint16_t(amount);
  if (number == 43) {
    _keyLow = bytes & 0xff;
    _keyHigh = bytes >> 8;
    return;
  }
  if (number == 44) {
    _velLow = bytes & 0xff;
    _velHigh = bytes >> 8;
    return;
  }
  // The first holder that returns true takes the number, and later holders are not asked.
  if (_volEnv.setGenerator(number, amount) || _pitch.setGenerator(number, amount) ||
      _modEnv.setGenerator(number, amount) || _modLfo.setGenerator(number, amount) ||
      _vibLfo.setGenerator(number, amount) || _effects.setGenerator(number, amount))
    return;
  // Accepted and dropped.
  if (number == 14 || number == 18 || number == 19 || number == 20 || number == 59) return;
  // Preset zones keep only number 41 beyond this point, so loop and address generators and numbers
  // 53 and 58 in a preset zone are ignored.
  if (presetZone) {
    if (number == 41) _refId = bytes;
    return;
  }
  if (_loop.setGenerator(number, amount)) return;
  if (number == 53) _refId = bytes;
  // Negative root keys are skipped, so _rootKey stays -1.
  if (number == 58 && amount >= 0) _rootKey = amount;
}

// Keys, velocities, the loop, the reference and the root key are not inherited from the global
// zone.
void eSfZone::merge(const eSfZone& global) {
  _volEnv.merge(global._volEnv);
  _modEnv.merge(global._modEnv);
  _pitch.merge(global._pitch);
  _vibLfo.merge(global._vibLfo);
  _modLfo.merge(global._modLfo);
  _effects.merge(global._effects);
}

eSfInstrument::~eSfInstrument() {
  for (eSfZone* zone : _zones) delete zone;
}

eSfPreset::~eSfPreset() {
  for (eSfZone* zone : _zones) delete zone;
}

int32_t eSoundFont::load(const char* path, int32_t outputRate) {
  // loadImage clears again, so this first clear only frees the previous bank before the new file
  // is read.
  clear();
  int32_t size = 0;
  uint8_t* image = eFS::loadFile(path, &size, false);
  const int32_t result = loadImage(image, uint32_t(size), path, outputRate);
  memFree(image);
  return result;
}

int32_t eSoundFont::loadImage(const uint8_t* image, uint32_t size, const char* name, int32_t outputRate) {
  clear();
  _name = name;
  _outputRate = outputRate;
  if (!_riff.open(image, size)) {
    forgetImage();
    _failure = "no RIFF header";
    return kBankNotRiff;
  }
  // Each step stops at its first failure, leaving what it had built for the clear below.
  if (!parse() || !readSamples() || !readInstruments() || !readPresets()) {
    // clear resets _failure to "", so the reason is saved and put back after it.
    const char* why = _failure;
    clear();
    _failure = why;
    return kBankMalformed;
  }
  forgetImage();
  _loaded = true;
  return kBankLoaded;
}

void eSoundFont::forgetImage() {
  _riff = eRiff();
  _smpl = _shdr = _inst = _ibag = _igen = _phdr = _pbag = _pgen = Chunk();
}

bool eSoundFont::parse() {
  struct {
    const char* id;
    Chunk* chunk;
  } const chunks[] = {{"smpl", &_smpl}, {"shdr", &_shdr}, {"inst", &_inst}, {"ibag", &_ibag},
                      {"igen", &_igen}, {"phdr", &_phdr}, {"pbag", &_pbag}, {"pgen", &_pgen}};
  for (const auto& c : chunks) {
    c.chunk->data = _riff.findChunk(c.id, &c.chunk->size);
    if (!c.chunk->data) return fail("a chunk is missing or runs past the file");
  }
  return true;
}

bool eSoundFont::fail(const char* why) {
  _failure = why;
  return false;
}

bool eSoundFont::readSamples() {
  const int64_t count = recordsBefore(_shdr.data, _shdr.size, kShdrSize, "EOS");
  if (count < 0) return fail("no terminal sample record");
  // The smpl chunk holds 16-bit samples, so held is a count of samples, not bytes.
  const uint32_t held = _smpl.size / 2;
  // Every sample copies its range: headers that name the same data again
  // and again would ask for the data's size times their count. Real banks
  // share no data between samples.
  uint64_t copied = 0;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* record = _shdr.data + i * kShdrSize;
    const uint32_t start = dword(record + 20), end = dword(record + 24);
    // An end before the start would wrap the length to billions of samples.
    if (start > end || end > held) return fail("a sample range lies outside the sample data");
    copied += end - start;
    // The total copy is capped at twice the sample data. For example, with 1000 samples held, two
    // headers covering 0..1000 pass (2000), but a third fails (3000 > 2000).
    if (copied > 2 * uint64_t(held)) return fail("the sample ranges overlap beyond the sample data");
    readSample(record);
  }
  return true;
}

void eSoundFont::readSample(const uint8_t* record) {
  SfSample* sample = new SfSample;
  _samples.push_back(sample);
  // At most 20 name bytes are copied, stopping at the first zero byte; anything that is not an
  // ASCII letter or digit becomes '_'.
  for (int i = 0; i < 20 && record[i]; ++i)
    sample->_sampleName[i] = record[i] < 128 && std::isalnum(record[i]) ? char(record[i]) : '_';
  const uint32_t start = dword(record + 20), end = dword(record + 24);
  // Loop points are stored relative to the sample's start; a loop whose start is not before its
  // end becomes no loop, with both points 0.
  sample->_loopStart = dword(record + 28) - start;
  sample->_loopEnd = dword(record + 32) - start;
  if (sample->_loopStart >= sample->_loopEnd) sample->_loopStart = sample->_loopEnd = 0;
  sample->_sampleRate = dword(record + 36);
  // 255 marks an unpitched sample.
  sample->_recordedKey = record[40] > 127 ? 60 : int8_t(record[40]);
  sample->_pitchCorrection = int8_t(record[41]);
  sample->_length = end - start;
  // resize fills the tail with zeros, which provides the guard samples after the copied data.
  sample->_data.resize(size_t(sample->_length) + SfSample::kGuardSamples);
  // The byte offset is start * 2 because each sample is 16 bits.
  std::memcpy(sample->_data.data(), _smpl.data + uint64_t(start) * 2, size_t(sample->_length) * 2);
  if (sample->_length < sample->_loopEnd) {
    std::printf("Warning: Sample loop end > size. Truncated \n");
    sample->_loopEnd = sample->_length - 1;
  }
  sample->_outputRate = _outputRate;
}

bool eSoundFont::readZones(std::vector<eSfZone*>& zones, uint32_t first, uint32_t next, const Chunk& bags,
                           const Chunk& gens, bool presetZone) {
  // Bag j's generators end where bag j + 1's begin: the terminal bag closes the last.
  if (first > next || next >= bags.size / kBagSize) return fail("a zone index lies outside its bag chunk");
  const uint32_t genCount = gens.size / kGenSize;
  for (uint32_t j = first; j < next; ++j) {
    const uint32_t from = word16(bags.data + j * kBagSize), to = word16(bags.data + (j + 1) * kBagSize);
    if (from > to || to > genCount) return fail("a generator index lies outside its chunk");
    eSfZone* zone = new eSfZone;
    zones.push_back(zone);
    for (uint32_t g = from; g < to; ++g) {
      const uint8_t* gen = gens.data + g * kGenSize;
      // Generator amounts are signed 16-bit values, and setGenerator decides how each number uses
      // them.
      zone->setGenerator(word16(gen), int16_t(word16(gen + 2)), presetZone);
    }
  }
  return true;
}

bool eSoundFont::readInstruments() {
  const int64_t count = recordsBefore(_inst.data, _inst.size, kInstSize, "EOI");
  if (count < 0) return fail("no terminal instrument record");
  for (int64_t i = 0; i < count; ++i) {
    eSfInstrument* instrument = new eSfInstrument;
    _instruments.push_back(instrument);
    const uint8_t* record = _inst.data + i * kInstSize;
    // The next record's bag index always exists, because count stops before the terminal record,
    // which is still inside the chunk.
    if (!readZones(instrument->_zones, word16(record + 20), word16(record + kInstSize + 20), _ibag, _igen, false))
      return false;
    for (eSfZone* zone : instrument->_zones) {
      // Zones without a sample number, including a global zone, are left with a null _ref.
      if (zone->_refId < 0) continue;
      if (size_t(zone->_refId) >= _samples.size()) return fail("a sample index lies outside the sample headers");
      zone->_ref = _samples[size_t(zone->_refId)];
    }
    // This runs after references are resolved, so the global zone, which has no sample, is checked
    // by _refId and then dropped.
    applyGlobalZone(instrument->_zones);
  }
  return true;
}

bool eSoundFont::readPresets() {
  const int64_t count = recordsBefore(_phdr.data, _phdr.size, kPhdrSize, "EOP");
  if (count < 0) return fail("no terminal preset record");
  for (int64_t i = 0; i < count; ++i) {
    eSfPreset* preset = new eSfPreset;
    _presets.push_back(preset);
    const uint8_t* record = _phdr.data + i * kPhdrSize;
    preset->_name =
        eString(reinterpret_cast<const char*>(record), int32_t(strnlen(reinterpret_cast<const char*>(record), 20)));
    preset->_program = word16(record + 20);
    preset->_bank = word16(record + 22);
    if (!readZones(preset->_zones, word16(record + 24), word16(record + kPhdrSize + 24), _pbag, _pgen, true)) return false;
    for (eSfZone* zone : preset->_zones) {
      if (zone->_refId < 0) continue;
      if (size_t(zone->_refId) >= _instruments.size()) return fail("an instrument index lies outside the instruments");
      zone->_ref = _instruments[size_t(zone->_refId)];
    }
    applyGlobalZone(preset->_zones);
  }
  return true;
}

void eSoundFont::applyGlobalZone(std::vector<eSfZone*>& zones) {
  // A global zone counts only in first place and only when it has no reference; a zone with no
  // generator 53 or 41 elsewhere in the list is kept.
  if (zones.empty() || zones[0]->_refId != -1) return;
  for (size_t z = 1; z < zones.size(); ++z) zones[z]->merge(*zones[0]);
  delete zones[0];
  // The last zone is moved into the first slot, so zone order changes. A list holding only a
  // global zone ends up empty.
  zones[0] = zones.back();
  zones.pop_back();
}

const eSfPreset* eSoundFont::findPreset(int32_t program, int32_t bank) const {
  for (const eSfPreset* preset : _presets)
    if (preset->_program == program && preset->_bank == bank) return preset;
  return nullptr;
}

float eSoundFont::longestRelease() const {
  int32_t longest = INT32_MIN;
  for (const eSfPreset* preset : _presets)
    for (const eSfZone* presetZone : preset->_zones)
      if (const eSfInstrument* instrument = presetZone->instrument())
        for (const eSfZone* zone : instrument->_zones)
          longest = std::max<int32_t>(longest, eEnvelope::combined(zone->_volEnv, presetZone->_volEnv).release.value);
  // Converts timecents to seconds: -1200 gives 0.5 s and 0 gives 1 s. The sentinel remains only
  // when no preset reaches any instrument zone.
  return longest == INT32_MIN ? 0 : std::exp2(float(longest) / 1200);
}

void eSoundFont::clear() {
  // Zones hold raw pointers to instruments and samples, so all three lists are freed together and
  // never one alone.
  for (eSfPreset* preset : _presets) delete preset;
  for (eSfInstrument* instrument : _instruments) delete instrument;
  for (SfSample* sample : _samples) delete sample;
  _presets.clear();
  _instruments.clear();
  _samples.clear();
  forgetImage();
  _loaded = false;
  _failure = "";
}
