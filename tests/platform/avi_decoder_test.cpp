// The movie decoder over bytes in memory: the streams' records, frames only
// forward (an earlier or repeated index gives the last decoded frame), empty
// chunks holding the picture before them, the end of the stream and a cut file keeping the last frame, each
// picture at its own position whatever the decoder holds back, and the audio stream's bytes as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/avi.h"
#include "tools/mkavi/AviWriter.h"

namespace {

// The grey of the decoded frame in a 16 x 16 BGRA buffer (its first pixel).
struct AviDecoderOutput {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(16 * 16 * 4, 0);
  int grey() const { return pixels[0]; }
};

avi::Movie aviDecoderShades(int32_t frames, avi::Sound sound = avi::Sound::none) {
  avi::Movie movie;
  movie.width = 32;
  movie.height = 32;
  movie.frames = frames;
  movie.picture = avi::Picture::shade;
  movie.sound = sound;
  return movie;
}

TEST(AviDecoderTest, ReadsTheStreamsRecords) {
  avi::Movie movie = aviDecoderShades(10, avi::Sound::pcm8);
  movie.scale = 1001;
  movie.rate = 30000;
  const std::vector<uint8_t> bytes = avi::bytes(movie);
  eAviMemorySource source(bytes.data(), bytes.size());
  eAviMovie decoder(source);
  ASSERT_TRUE(decoder.isOpen());
  ASSERT_TRUE(decoder.hasVideo());
  ASSERT_TRUE(decoder.hasAudio());
  EXPECT_EQ(decoder.video().width, 32);
  EXPECT_EQ(decoder.video().height, 32);
  EXPECT_EQ(decoder.video().frameCount, 10);
  EXPECT_EQ(decoder.video().scale, 1001);
  EXPECT_EQ(decoder.video().rate, 30000);
  const eAviAudioFormat& a = decoder.audio();
  EXPECT_EQ(a.formatTag, 1);
  EXPECT_EQ(a.channels, 1);
  EXPECT_EQ(a.samplesPerSec, 22050u);
  EXPECT_EQ(a.avgBytesPerSec, 22050u);
  EXPECT_EQ(a.blockAlign, 1);
  EXPECT_EQ(a.bitsPerSample, 8);
  std::vector<uint8_t> track;
  ASSERT_TRUE(decoder.readAudio(track));
  EXPECT_EQ(track, avi::trackBytes(movie));

  const uint8_t notAvi[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  eAviMemorySource wave(notAvi, sizeof notAvi);
  EXPECT_FALSE(eAviMovie(wave).isOpen());
}

TEST(AviDecoderTest, FramesOnlyGoForward) {
  const std::vector<uint8_t> bytes = avi::bytes(aviDecoderShades(10));
  eAviMemorySource source(bytes.data(), bytes.size());
  eAviMovie decoder(source);
  AviDecoderOutput out;
  EXPECT_FALSE(decoder.frame(0, out.pixels.data(), 16, 16)) << "no decoder yet";
  ASSERT_TRUE(decoder.openDecoder());
  struct Step {
    int64_t asked, decoded;
  };
  // Back or again: the last decoded frame; past the end: the last frame.
  const Step steps[] = {{0, 0}, {3, 3}, {1, 3}, {3, 3}, {4, 4}, {9, 9}, {25, 9}};
  for (const Step& s : steps) {
    ASSERT_TRUE(decoder.frame(s.asked, out.pixels.data(), 16, 16));
    EXPECT_EQ(decoder.decodedIndex(), s.decoded) << "asked " << s.asked;
    EXPECT_NEAR(out.grey(), avi::shadeOf(int32_t(s.decoded)), 4) << "asked " << s.asked;
    EXPECT_EQ(out.pixels[3], 255) << "opaque";
  }
}

TEST(AviDecoderTest, EmptyChunksHoldThePictureBeforeThem) {
  // Pictures at frames 0, 4 and 8, held over empty chunks to frame 11.
  avi::Movie movie = aviDecoderShades(12);
  movie.hold = 4;
  const std::vector<uint8_t> bytes = avi::bytes(movie);
  eAviMemorySource source(bytes.data(), bytes.size());
  eAviMovie decoder(source);
  EXPECT_EQ(decoder.video().frameCount, 12);
  EXPECT_EQ(decoder.video().heldFrames, 12) << "the empty chunks count";
  ASSERT_TRUE(decoder.openDecoder());
  AviDecoderOutput out;
  struct Step {
    int64_t asked, shown;
  };
  const Step steps[] = {{0, 0}, {3, 0}, {4, 4}, {7, 4}, {9, 8}, {11, 8}, {30, 8}};
  for (const Step& s : steps) {
    ASSERT_TRUE(decoder.frame(s.asked, out.pixels.data(), 16, 16));
    EXPECT_EQ(decoder.decodedIndex(), s.shown) << "asked " << s.asked;
    EXPECT_NEAR(out.grey(), avi::shadeOf(int32_t(s.shown)), 4) << "asked " << s.asked;
  }

  // A header may claim more: the chunks tell what the file holds.
  std::vector<uint8_t> claiming = avi::bytes(aviDecoderShades(3));
  ASSERT_TRUE(avi::setVideoLength(claiming, 65535));
  eAviMemorySource claimingSource(claiming.data(), claiming.size());
  eAviMovie claimingDecoder(claimingSource);
  EXPECT_EQ(claimingDecoder.video().frameCount, 65535);
  EXPECT_EQ(claimingDecoder.video().heldFrames, 3);
}

TEST(AviDecoderTest, ACutFileKeepsItsLastFrame) {
  const std::vector<uint8_t> whole = avi::bytes(aviDecoderShades(20));
  // The headers and about half of the frames: cut halfway from the frame
  // list's start to its index.
  const std::string text(whole.begin(), whole.end());
  const size_t frames = text.find("movi"), index = text.find("idx1");
  ASSERT_NE(frames, std::string::npos);
  ASSERT_NE(index, std::string::npos);
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(frames + (index - frames) / 2));
  eAviMemorySource source(cut.data(), cut.size());
  eAviMovie decoder(source);
  ASSERT_TRUE(decoder.isOpen());
  EXPECT_EQ(decoder.video().frameCount, 20) << "as the header says";
  EXPECT_GT(decoder.video().heldFrames, 2);
  EXPECT_LT(decoder.video().heldFrames, 20);
  ASSERT_TRUE(decoder.openDecoder());
  AviDecoderOutput out;
  ASSERT_TRUE(decoder.frame(19, out.pixels.data(), 16, 16));
  const int64_t last = decoder.decodedIndex();
  EXPECT_GT(last, 2);
  EXPECT_LT(last, 19);
  // The frame the cut went through is concealed over the one before it.
  EXPECT_GE(out.grey(), avi::shadeOf(int32_t(last) - 1) - 4);
  EXPECT_LE(out.grey(), avi::shadeOf(int32_t(last)) + 4);
  ASSERT_TRUE(decoder.frame(25, out.pixels.data(), 16, 16));
  EXPECT_EQ(decoder.decodedIndex(), last) << "the end stays the end";
}

// Pictures stored out of showing order (B-frames) come out of the decoder one
// chunk late, the last only at the end of the stream; a chunk marked not coded
// gives no picture at all. Position i shows picture i all the same, the last
// included; over a chunk not coded the picture before it is held.
TEST(AviDecoderTest, EachPictureShowsAtItsOwnPosition) {
  struct Case {
    int32_t bFrames, hold;
    int32_t notCodedChunk, notCodedPicture;  // -1: all coded
    avi::Codec codec = avi::Codec::mpeg4;
  };
  const Case cases[] = {
      {0, 1, -1, -1}, {1, 1, -1, -1}, {2, 1, -1, -1}, {1, 3, -1, -1},
      // Chunk 11 is the P picture before the key picture at 12.
      {0, 1, 11, 11},
      // Stored I0 P2 B1 P4 B3 ...: chunk 4 is B picture 3, which no picture
      // refers to.
      {1, 1, 4, 3},
      // Codings whose decoders hold nothing back.
      {0, 1, -1, -1, avi::Codec::msmpeg4v3}, {0, 3, -1, -1, avi::Codec::msmpeg4v3},
      {0, 1, -1, -1, avi::Codec::cinepak}, {0, 3, -1, -1, avi::Codec::cinepak},
  };
  constexpr int32_t kFrames = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "coding " << int(c.codec) << ", B-frames " << c.bFrames << ", hold " << c.hold
                                    << ", not coded " << c.notCodedChunk);
    avi::Movie movie = aviDecoderShades(kFrames);
    movie.codec = c.codec;
    movie.bFrames = c.bFrames;
    movie.hold = c.hold;
    std::vector<uint8_t> bytes = avi::bytes(movie);
    if (c.notCodedChunk >= 0) {
      // The chunk's picture header says not coded: type P (1) or B (2), its
      // time in frames (5 bits at 25 per second), markers, then stuffing.
      size_t at = std::string(bytes.begin(), bytes.end()).find("movi") + 4;
      for (int32_t k = 0;; ++k) {
        ASSERT_EQ(std::memcmp(&bytes[at], "00dc", 4), 0) << "chunk " << k;
        if (k == c.notCodedChunk) break;
        const size_t length = bytes[at + 4] | size_t(bytes[at + 5]) << 8 | size_t(bytes[at + 6]) << 16;
        at += 8 + length + (length & 1);
      }
      const int type = c.bFrames > 0 ? 2 : 1;
      const unsigned bits = unsigned(type) << 14 | 1u << 12 | unsigned(c.notCodedPicture) << 7 | 1u << 6 | 0x1f;
      const uint8_t vop[] = {0, 0, 1, 0xb6, uint8_t(bits >> 8), uint8_t(bits)};
      std::memcpy(&bytes[at + 8], vop, sizeof vop);
    }
    eAviMemorySource source(bytes.data(), bytes.size());
    eAviMovie decoder(source);
    ASSERT_TRUE(decoder.openDecoder());
    AviDecoderOutput out;
    for (int32_t i = 0; i < kFrames + 2; ++i) {
      int32_t shown = std::min(i, kFrames - 1) / c.hold * c.hold;
      if (shown == c.notCodedPicture) --shown;
      ASSERT_TRUE(decoder.frame(i, out.pixels.data(), 16, 16));
      EXPECT_EQ(decoder.decodedIndex(), shown) << "position " << i;
      EXPECT_NEAR(out.grey(), avi::shadeOf(shown), 4) << "position " << i;
    }
  }
}

}  // namespace
