// wavseeds DIR: the seed corpus of the WAV reader's fuzz target in DIR/wav,
// made by the tests' WAV writer: 8- and 16-bit files at rates below, at and
// above 22050 Hz, with and without a loop, an extra chunk before "fmt ", a
// "data" inside an earlier chunk, and the refused forms (stereo, a long
// "fmt ", a "data" running past the end).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/WavForms.h"

namespace {

std::vector<int16_t> tone(int n) {
  std::vector<int16_t> out;
  for (int i = 0; i < n; ++i) out.push_back(int16_t(std::lrint(12000 * std::sin(i * 0.3))));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wavseeds DIR\n");
    return 2;
  }
  const std::string dir = std::filesystem::absolute(argv[1]).string() + "/wav/";
  std::filesystem::create_directories(dir);
  struct Seed {
    const char* name;
    WavSpec spec;
  };
  std::vector<Seed> seeds;
  auto add = [&](const char* name, auto change) {
    WavSpec s;
    s.data = pcm16(tone(40));
    change(s);
    seeds.push_back({name, s});
  };
  add("16bit-22050", [](WavSpec&) {});
  add("16bit-44100-loop", [](WavSpec& s) {
    s.rate = 44100;
    s.sampler = true;
    s.loopStart = 4;
    s.loopEnd = 30;
  });
  add("16bit-11025", [](WavSpec& s) { s.rate = 11025; });
  add("8bit-22050", [](WavSpec& s) {
    s.bits = 8;
    s.data = {0, 64, 128, 192, 255, 128, 10};
  });
  add("8bit-30000-loop", [](WavSpec& s) {
    s.bits = 8;
    s.rate = 30000;
    s.data = {128, 127, 125, 128, 200, 30};
    s.sampler = true;
    s.loopStart = 1;
    s.loopEnd = 5;
  });
  add("list-before-fmt", [](WavSpec& s) { s.before = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'}; });
  add("data-inside-list", [](WavSpec& s) {
    s.before = {'L', 'I', 'S', 'T', 10, 0, 0, 0, 'd', 'a', 't', 'a', 2, 0, 0, 0, 0x34, 0x12};
  });
  add("speech-envelope", [](WavSpec& s) { s.data = pcm16(tone(800)); });
  add("stereo", [](WavSpec& s) { s.channels = 2; });
  add("fmt-18", [](WavSpec& s) { s.fmtSize = 18; });
  add("smpl-64", [](WavSpec& s) {
    s.sampler = true;
    s.samplerSize = 64;
  });
  add("data-past-end", [](WavSpec& s) { s.dataSizeExtra = 1000; });
  for (const Seed& seed : seeds) {
    const std::vector<uint8_t> bytes = wavBytes(seed.spec);
    const std::string path = dir + seed.name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
