// Opening the demo movie: the timing taken from the video stream, movies the
// player refuses, the two media paths, and the sound track as one sample on
// the scene's ambient emitter.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "core/io/Paths.h"
#include "scene/actions.h"
#include "tests/hud/avi_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

const char* const kAviOpenName = "misc/movies/test.avi";

class AviOpenTest : public AviTest {
 protected:
  // The ambient emitter's sounds after the open.
  eSndEmiter* ambient() { return eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(scene.get())); }
  // The bytes of the sample's device buffer.
  static std::vector<uint8_t> sampleBytes(eSample* sample) {
    void* region = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(DS_OK, sample->getBuffer()->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER));
    std::vector<uint8_t> out(static_cast<uint8_t*>(region), static_cast<uint8_t*>(region) + bytes);
    sample->getBuffer()->unlock(region, bytes);
    return out;
  }
};

TEST_F(AviOpenTest, TimingComesFromTheVideoStreamInWholeMilliseconds) {
  struct Case {
    int32_t frames, scale, rate;
    int64_t total;
    float frameTime;
    const char* warning;
  };
  const Case cases[] = {
      {25, 1, 25, 1000, 40, ""},
      // 33 ms a frame: the movie runs 1 % fast and ends at frame 30.
      {30, 1, 30, 1000, 33, ""},
      {10, 1001, 30000, 333, 33, "AVI Warrning:   aviVideoInfo.dwScale = 1001\n"},
      {7, 1, 8, 875, 125, ""},
  };
  for (const Case& c : cases) {
    avi::Movie movie = smallMovie(c.frames);
    movie.scale = c.scale;
    movie.rate = c.rate;
    writeMovie(kAviOpenName, movie);
    StreamCapture out(std::cout);
    ASSERT_TRUE(aviOpen(kAviOpenName)) << c.rate;
    const eAviPlayback* playback = aviPlayback();
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->frameCount, c.frames);
    EXPECT_EQ(playback->totalTime, c.total) << c.frames << " at " << c.scale << "/" << c.rate;
    EXPECT_EQ(playback->frameTime, c.frameTime) << c.frames << " at " << c.scale << "/" << c.rate;
    EXPECT_EQ(playback->width, 512);
    EXPECT_EQ(playback->height, 512);
    EXPECT_EQ(out.text(), "AVI File: ./media/misc/movies/test.avi\n" + std::string(c.warning));
    aviClose();
    EXPECT_EQ(aviPlayback(), nullptr);
  }
}

TEST_F(AviOpenTest, TheMovieEndsAfterTheLastFrameTheFileHolds) {
  struct Case {
    int32_t frames, hold;
    uint32_t claimed;  // the headers' length; 0: as written
    int64_t played;
    uint32_t total;
  };
  const Case cases[] = {
      // 3 frames claiming 65,535 would be 43.7 minutes of the last one.
      {3, 1, 65535, 3, 120},
      // Empty chunks hold the pictures to the end: all 12 frame times count.
      {12, 4, 65535, 12, 480},
      {12, 4, 0, 12, 480},
      // A header that claims fewer frames than the file holds ends there.
      {12, 4, 5, 5, 200},
  };
  for (const Case& c : cases) {
    avi::Movie movie = smallMovie(c.frames);
    movie.hold = c.hold;
    std::vector<uint8_t> file = avi::bytes(movie);
    if (c.claimed) {
      ASSERT_TRUE(avi::setVideoLength(file, c.claimed));
    }
    std::filesystem::create_directories(media() + "misc/movies");
    ASSERT_TRUE(avi::writeFile(media() + kAviOpenName, file));
    ASSERT_TRUE(aviOpen(kAviOpenName)) << c.claimed;
    ASSERT_NE(aviPlayback(), nullptr);
    EXPECT_EQ(aviPlayback()->frameCount, c.played) << c.frames << " claiming " << c.claimed;
    EXPECT_EQ(aviPlayback()->totalTime, c.total) << c.frames << " claiming " << c.claimed;
    EXPECT_EQ(aviPlayback()->frameTime, 40);
    aviClose();
  }
}

TEST_F(AviOpenTest, MoviesWithoutFramesOrFrameTimeAreRefused) {
  struct Case {
    int32_t frames;
    uint32_t rate;  // written into the header, a second per rate frames
    const char* line;
  };
  const Case cases[] = {
      {0, 25, "AVI File: cannot play 0 frames in 0 ms\n"},
      // 100 frames in 4 ms: the frame time would be 0 and the frame index infinite.
      {100, 25000, "AVI File: cannot play 100 frames in 4 ms\n"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = avi::bytes(smallMovie(c.frames));
    ASSERT_TRUE(avi::setVideoRate(file, 1, c.rate));
    std::filesystem::create_directories(media() + "misc/movies");
    ASSERT_TRUE(avi::writeFile(media() + kAviOpenName, file));
    StreamCapture out(std::cout);
    EXPECT_FALSE(aviOpen(kAviOpenName)) << c.line;
    EXPECT_EQ(out.text(), "AVI File: ./media/misc/movies/test.avi\n" + std::string(c.line));
    EXPECT_EQ(aviPlayback(), nullptr);
    EXPECT_FALSE(aviPlay(0));
    aviClose();
  }
  // A frame time of exactly 1 ms plays.
  std::vector<uint8_t> file = avi::bytes(smallMovie(10));
  ASSERT_TRUE(avi::setVideoRate(file, 1, 1000));
  ASSERT_TRUE(avi::writeFile(media() + kAviOpenName, file));
  ASSERT_TRUE(aviOpen(kAviOpenName));
  EXPECT_EQ(aviPlayback()->frameTime, 1);
}

// Writes a little-endian word into the video stream's format record (its
// bitmap header) at the offset: 4 width, 16 compression.
void aviOpenPatchVideoFormat(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
  const std::string text(file.begin(), file.end());
  const size_t header = text.find("strf", text.find("vids"));
  ASSERT_NE(header, std::string::npos);
  for (int b = 0; b < 4; ++b) file[header + 8 + offset + size_t(b)] = uint8_t(value >> (8 * b));
}

TEST_F(AviOpenTest, MoviesWithoutAFrameDecoderAreRefused) {
  struct Case {
    size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {16, 0x5a5a5a5a},  // compression "ZZZZ": no decoder
      {4, 4097},         // wider than any frame the player takes
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = avi::bytes(smallMovie(5));
    aviOpenPatchVideoFormat(file, c.offset, c.value);
    std::filesystem::create_directories(media() + "misc/movies");
    ASSERT_TRUE(avi::writeFile(media() + kAviOpenName, file));
    StreamCapture out(std::cout);
    EXPECT_FALSE(aviOpen(kAviOpenName)) << c.offset;
    EXPECT_EQ(out.text(), "AVI File: ./media/misc/movies/test.avi\nFailed To Open The AVI Frame\n");
    EXPECT_FALSE(aviPlay(0));
    aviClose();
  }
}

TEST_F(AviOpenTest, TheLocalMediaPathIsTriedSecond) {
  const eString savedLocal = getLocalMediaPath();
  setLocalMediaPath(eString("./local/"));
  {
    StreamCapture out(std::cout);
    EXPECT_FALSE(aviOpen(kAviOpenName));
    EXPECT_EQ(out.text(),
              "AVI File: ./media/misc/movies/test.avi\nCannot open avi file ./local/misc/movies/test.avi\n");
    EXPECT_FALSE(aviPlay(0));
  }
  writeMovie("local/misc/movies/test.avi", smallMovie(5));
  EXPECT_TRUE(aviOpen(kAviOpenName));
  ASSERT_NE(aviPlayback(), nullptr);
  EXPECT_EQ(aviPlayback()->frameCount, 5);
  aviClose();
  // A file that is no AVI file counts as one that cannot be opened.
  std::filesystem::create_directories(media() + "misc/movies");
  std::ofstream(media() + "misc/movies/test.avi", std::ios::binary) << "RIFF....WAVEfmt ";
  std::filesystem::remove(media() + "local/misc/movies/test.avi");
  {
    StreamCapture out(std::cout);
    EXPECT_FALSE(aviOpen(kAviOpenName));
    EXPECT_EQ(out.text(),
              "AVI File: ./media/misc/movies/test.avi\nCannot open avi file ./local/misc/movies/test.avi\n");
  }
  setLocalMediaPath(savedLocal);
}

TEST_F(AviOpenTest, AMonoPcmTrackBecomesOneSamplePlayingOnTheAmbientEmitter) {
  struct Case {
    avi::Sound sound;
    uint32_t bytes;  // of the sample
  };
  // 4410 samples: 16 bits take 2 n bytes, 8 bits n bytes (not 2 n).
  const Case cases[] = {{avi::Sound::pcm16, 8820}, {avi::Sound::pcm8, 4410}};
  for (const Case& c : cases) {
    avi::Movie movie = smallMovie(5);
    movie.sound = c.sound;
    writeMovie(kAviOpenName, movie);
    sfxMasterVolume = 0.4f;
    const int32_t samplesBefore = eAudio::registeredSampleCount();
    ASSERT_TRUE(aviOpen(kAviOpenName));
    EXPECT_EQ(eAudio::registeredSampleCount(), samplesBefore + 1);
    EXPECT_EQ(sfxMasterVolume, 1.0f);
    eSndEmiter* emitter = ambient();
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->soundCount(), 1);
    eSound* sound = emitter->soundAt(0);
    EXPECT_TRUE(sound->isStarted()) << "started at the open, not with the next frame";
    eSample* sample = sound->getSample();
    EXPECT_STREQ(sample->getName().c_str(), "createIndirectSample");
    EXPECT_EQ(sample->getDataSize(), c.bytes);
    EXPECT_EQ(sample->getFormat().bitsPerSample, c.sound == avi::Sound::pcm8 ? 8 : 16);
    EXPECT_EQ(sampleBytes(sample), avi::trackBytes(movie));
    aviClose();
    EXPECT_EQ(sfxMasterVolume, 0.4f) << "the effects' gain comes back after the movie";
    emitter->reset(nullptr);
  }
}

TEST_F(AviOpenTest, AnotherSoundFormatPlaysSilent) {
  avi::Movie movie = smallMovie(5);
  movie.sound = avi::Sound::adpcm;
  writeMovie(kAviOpenName, movie);
  sfxMasterVolume = 0.4f;
  StreamCapture out(std::cout);
  EXPECT_TRUE(aviOpen(kAviOpenName));
  EXPECT_EQ(out.text(),
            "AVI File: ./media/misc/movies/test.avi\nNot supported audio compresion format in avi file !\n");
  EXPECT_EQ(ambient()->soundCount(), 0);
  EXPECT_EQ(sfxMasterVolume, 0.4f);
}

TEST_F(AviOpenTest, AStereoPcmTrackIsFatal) {
  avi::Movie movie = smallMovie(5);
  movie.sound = avi::Sound::stereo16;
  writeMovie(kAviOpenName, movie);
  EXPECT_DEATH(
      {
        prepareToDie();
        aviOpen(kAviOpenName);
      },
      "Audio in stereo mode not supported in avi player");
}

}  // namespace
