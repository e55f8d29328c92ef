#pragma once
// WAV files made by the tests and the fuzz seeds: a RIFF form with "fmt ",
// an optional "smpl" with one loop, optional extra chunks before "fmt ", and
// "data".
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct WavSpec {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint32_t fmtSize = 16;
  bool sampler = false;
  uint32_t samplerSize = 60;
  uint32_t loopStart = 0, loopEnd = 0;
  std::vector<uint8_t> before;  // raw bytes before "fmt "
  std::vector<uint8_t> data;
  uint32_t dataSizeExtra = 0;  // added to the "data" size field only
};

inline void putWord(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void putCode(std::vector<uint8_t>& out, const char* code) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(code[i]));
}

inline std::vector<uint8_t> wavBytes(const WavSpec& s) {
  std::vector<uint8_t> body;
  putCode(body, "WAVE");
  body.insert(body.end(), s.before.begin(), s.before.end());
  putCode(body, "fmt ");
  putWord(body, s.fmtSize, 4);
  const size_t fmtStart = body.size();
  const uint16_t align = uint16_t(s.bits / 8 * s.channels);
  putWord(body, s.formatTag, 2);
  putWord(body, s.channels, 2);
  putWord(body, s.rate, 4);
  putWord(body, align * s.rate, 4);
  putWord(body, align, 2);
  putWord(body, s.bits, 2);
  body.resize(fmtStart + s.fmtSize);  // cut short, or zeros after the 16 bytes
  if (s.sampler) {
    putCode(body, "smpl");
    putWord(body, s.samplerSize, 4);
    for (int i = 0; i < 7; ++i) putWord(body, 0, 4);
    putWord(body, 1, 4);  // one loop
    putWord(body, 0, 4);
    putWord(body, 0, 4);  // cue point
    putWord(body, 0, 4);  // type
    putWord(body, s.loopStart, 4);
    putWord(body, s.loopEnd, 4);
    for (uint32_t i = 52; i < s.samplerSize; ++i) body.push_back(0);
  }
  putCode(body, "data");
  putWord(body, uint32_t(s.data.size()) + s.dataSizeExtra, 4);
  body.insert(body.end(), s.data.begin(), s.data.end());
  std::vector<uint8_t> out;
  putCode(out, "RIFF");
  putWord(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  if (!out.empty()) std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

// A 16-bit mono sample of `count` frames at one level, one-shot or looping
// whole, written to path (its folders made).
inline void writeLevelWav(const std::string& path, int16_t level, uint32_t count, bool looped) {
  WavSpec spec;
  spec.data = pcm16(std::vector<int16_t>(count, level));
  spec.sampler = looped;
  spec.loopEnd = looped ? count : 0;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::vector<uint8_t> bytes = wavBytes(spec);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
