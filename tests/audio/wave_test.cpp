/*
 * Exercises the wave reader on byte images that wavBytes builds from a WavSpec. It checks that 8-
 * and 16-bit mono PCM is converted to 16 bits at no more than 22050 Hz, with loop points scaled
 * alike. It also checks that chunks are walked strictly by their sizes, that each malformed file
 * exits with a message, and that fromMemory takes raw PCM unchanged. readSpec builds and reads a
 * file in one call, and samplesOf copies the result out as 16-bit values. Death tests call
 * prepareToDie before reading and match their messages through escaped, so the expected text must
 * match to the character.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/Sample.h"
#include "tools/WavForms.h"
#include "tests/support/death_output.h"

namespace {

std::vector<int16_t> samplesOf(const eWave& wave) {
  // Only used on converted waves, which are 16-bit, so half the byte size is the sample count. No
  // copy is made when there are no samples.
  std::vector<int16_t> out(wave.dataSize / 2);
  if (!out.empty()) std::memcpy(out.data(), wave.data, wave.dataSize);
  return out;
}

void readSpec(eWave& wave, const WavSpec& spec, const char* path = "sound/test.wav") {
  const std::vector<uint8_t> bytes = wavBytes(spec);
  // The path appears only in the fatal messages that the death tests match.
  readWave(wave, bytes.data(), uint32_t(bytes.size()), path);
}

}  // namespace

TEST(WaveReader, ConvertsTo16BitAtMost22050) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 1000; ++i) ramp.push_back(int16_t(i * 3));
  struct Case {
    uint32_t rate;
    uint16_t bits;
    std::vector<uint8_t> data;
    uint32_t loopStart, loopEnd;
    uint32_t rateAfter, loopStartAfter, loopEndAfter;
    std::vector<int16_t> firstSamples;
    size_t count;
  } cases[] = {
      {44100, 16, pcm16(ramp), 100, 300, 22050, 50, 150, {0, 6, 12, 18}, 500},
      {11025, 16, pcm16(ramp), 100, 300, 11025, 100, 300, {0, 3, 6, 9}, 1000},
      {22050, 8, {0, 128, 255}, 0, 0, 22050, 0, 0, {-32768, 0, 32512}, 3},
      // Halfway between -3 and 0 rounds upwards for 16-bit sources...
      {33075, 16, pcm16({0, -3, 0, 0}), 0, 0, 22050, 0, 0, {0, -1}, 2},
      // ...and downwards for 8-bit ones: -256 - 512 x 0.3605 = -440.6.
      {30000, 8, {128, 127, 125, 128}, 0, 0, 22050, 0, 0, {0, -441}, 2},
      {44100, 16, pcm16({}), 0, 0, 22050, 0, 0, {}, 0},
      // The largest loop end rounds up to 2^32 in single precision.
      {22050, 16, pcm16({1, 2}), 0, UINT32_MAX, 22050, 0, UINT32_MAX, {1, 2}, 2},
  };
  // Worked rows: 44100 Hz is halved to 22050, keeping every other ramp value (0, 6, 12) and
  // halving loop points 100 and 300 to 50 and 150. 11025 Hz is left as it is and never raised.
  // 8-bit values are centred and shifted up by 8 bits, so 0, 128 and 255 become -32768, 0 and
  // 32512. 33075 Hz steps 1.5 source frames per output frame, so the second output lies halfway
  // between -3 and 0.
  for (const Case& c : cases) {
    WavSpec spec;
    spec.rate = c.rate;
    spec.bits = c.bits;
    spec.data = c.data;
    // A sampler chunk is written only for a non-empty loop, and the other rows expect loop points
    // 0 and 0.
    spec.sampler = c.loopStart != c.loopEnd;
    spec.loopStart = c.loopStart;
    spec.loopEnd = c.loopEnd;
    eWave wave;
    readSpec(wave, spec);
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bit");
    EXPECT_EQ(c.rateAfter, wave.format.samplesPerSec);
    EXPECT_EQ(16, wave.format.bitsPerSample);
    EXPECT_EQ(2, wave.format.blockAlign);
    EXPECT_EQ(2 * c.rateAfter, wave.format.avgBytesPerSec);
    EXPECT_EQ(c.count * 2, wave.dataSize);
    EXPECT_EQ(c.loopStartAfter, wave.sampler.start);
    // In the UINT32_MAX row, the end must still come back as UINT32_MAX.
    EXPECT_EQ(c.loopEndAfter, wave.sampler.end);
    const std::vector<int16_t> out = samplesOf(wave);
    ASSERT_GE(out.size(), c.firstSamples.size());
    for (size_t i = 0; i < c.firstSamples.size(); ++i) EXPECT_EQ(c.firstSamples[i], out[i]) << i;
    // The reader holds no file bytes once it has converted them.
    EXPECT_EQ(nullptr, wave.fileBytes);
  }
}

// The chunk list is walked by its sizes: codes inside a chunk's content are
// content, and a format chunk with an extension size reads as a plain one.
TEST(WaveReader, ReadsTheChunkListBySizes) {
  const std::vector<int16_t> samples = {1, 2, 3};
  struct Case {
    const char* what;
    std::vector<uint8_t> before;
    uint32_t fmtSize;
    std::vector<int16_t> data;
  } cases[] = {
      // A comment whose text reads "data", 2, and one sample.
      {"data in a comment", {'L', 'I', 'S', 'T', 10, 0, 0, 0, 'd', 'a', 't', 'a', 2, 0, 0, 0, 0x34, 0x12}, 16, samples},
      // A comment whose text reads "fmt " and a size of 18.
      {"fmt in a comment", {'L', 'I', 'S', 'T', 8, 0, 0, 0, 'f', 'm', 't', ' ', 18, 0, 0, 0}, 16, samples},
      // An odd comment and its pad byte.
      {"odd comment", {'N', 'O', 'T', 'E', 3, 0, 0, 0, 'a', 'b', 'c', 0}, 16, samples},
      {"18-byte format", {}, 18, samples},
      // Sound whose bytes spell "smpl" and a size of 2: the sampler would not fit.
      {"smpl in the sound", {}, 16, {0x6D73, 0x6C70, 2, 0, 7}},
  };
  // Each row hides a chunk code or a size inside other content, and reading must still yield
  // exactly the samples written, at 22050 Hz, with no loop. In the first row, the comment's size
  // of 10 covers its text, the fake size and the extra sample. In the third row, the size of 3 is
  // followed by one pad byte that must be skipped too.
  for (const Case& c : cases) {
    WavSpec spec;
    spec.before = c.before;
    spec.fmtSize = c.fmtSize;
    spec.data = pcm16(c.data);
    eWave wave;
    readSpec(wave, spec);
    EXPECT_EQ(c.data, samplesOf(wave)) << c.what;
    EXPECT_EQ(22050u, wave.format.samplesPerSec) << c.what;
    EXPECT_EQ(0u, wave.sampler.end) << c.what;
  }
}

TEST(WaveReader, MalformedFilesAreFatal) {
  struct Case {
    const char* message;
    WavSpec spec;
  } cases[] = {
      {"Only mono waves are supported !. File sound/test.wav \n", [] {
         WavSpec s;
         s.channels = 2;
         return s;
       }()},
      {"Only PCM waves are supported  !. File sound/test.wav \n", [] {
         WavSpec s;
         s.formatTag = 3;
         return s;
       }()},
      {"Only 8 and 16 bits sample are supported!. File sound/test.wav \n", [] {
         WavSpec s;
         s.bits = 24;
         return s;
       }()},
      {"Not supported fmt  chunk in file sound/test.wav", [] {
         WavSpec s;
         s.fmtSize = 14;
         return s;
       }()},
      {"Not supported smpl chunk in file sound/test.wav", [] {
         WavSpec s;
         s.sampler = true;
         s.samplerSize = 64;
         return s;
       }()},
      {"Chunk data, too long in file sound/test.wav", [] {
         WavSpec s;
         s.data = pcm16({1, 2});
         s.dataSizeExtra = 1;
         return s;
       }()},
  };
  // Each case changes one field of a default spec: two channels, format tag 3, 24 bits, a 14-byte
  // format chunk, a 64-byte sampler chunk, or a data size one byte beyond what is written.
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          prepareToDie();
          eWave wave;
          readSpec(wave, c.spec);
        },
        escaped(c.message))
        << c.message;
  }
  // No "data" at all.
  std::vector<uint8_t> noData = wavBytes(WavSpec());
  // Dropping the last 8 bytes of a default file leaves no data chunk for the walk to find, as the
  // expected message states.
  noData.resize(noData.size() - 8);
  EXPECT_DEATH(
      {
        prepareToDie();
        eWave wave;
        readWave(wave, noData.data(), uint32_t(noData.size()), "sound/test.wav");
      },
      escaped("Chunk data, not found inf file sound/test.wav"));
  // No "fmt " at all, and a file shorter than a chunk header.
  const std::vector<uint8_t> bare = {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T'};
  // The 16 bytes hold the RIFF header and a LIST code with no size after it, which is too short
  // for a chunk header, so the walk ends without a format chunk. With only 7 bytes, even the RIFF
  // header is incomplete.
  EXPECT_DEATH(
      {
        prepareToDie();
        eWave wave;
        readWave(wave, bare.data(), uint32_t(bare.size()), "sound/bare.wav");
      },
      escaped("Chunk fmt , not found inf file sound/bare.wav"));
  EXPECT_DEATH(
      {
        prepareToDie();
        eWave wave;
        readWave(wave, bare.data(), 7, "sound/bare.wav");
      },
      escaped("Chunk RIFF, not found inf file sound/bare.wav"));
}

TEST(WaveReader, RawPcmIsTakenAsItIs) {
  const uint8_t bytes[] = {0, 128, 255};
  eWaveFormat format{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
  eWave wave;
  // Raw PCM keeps its 8 bits and 8000 Hz: unlike readWave, fromMemory converts nothing, and it
  // takes the loop start 5 and end 9 as given.
  wave.fromMemory(bytes, format, 3, 5, 9);
  EXPECT_STREQ("createIndirectSample", wave.name.c_str());
  EXPECT_EQ(8000u, wave.format.samplesPerSec);
  EXPECT_EQ(8, wave.format.bitsPerSample);
  ASSERT_EQ(3u, wave.dataSize);
  EXPECT_EQ(0, std::memcmp(bytes, wave.data, 3));
  EXPECT_EQ(5u, wave.sampler.start);
  EXPECT_EQ(9u, wave.sampler.end);
  // Only the channel count changes, and mono is still required on this path.
  format.channels = 2;
  EXPECT_DEATH(
      {
        prepareToDie();
        eWave stereo;
        stereo.fromMemory(bytes, format, 3, 0, 0);
      },
      escaped("Only mono waves are supported !. "));
}
