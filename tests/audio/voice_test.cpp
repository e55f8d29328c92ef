/*
 * Checks how a voice turns engine volume, pan and pitch into device units, when it skips sending
 * them, how many voices may start, and how pausing, resuming and rendering treat them. Voices come
 * from playing a sample on an ambient emitter and taking the newest sound's voice, and each test
 * then starts that voice itself with play. Device values are read back through the fixture's
 * volumeOf, panOf and frequencyOf, and soundCallCount counts the calls made to the device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "tests/audio/emitter_fixture.h"
#include "tests/support/stream_capture.h"

// A voice of a new one-shot (or looped) sound of the sample on the emitter.
static VirtualSound* voiceOfNewSound(eSndEmiter* emitter, eSample* sample) {
  // Relies on play appending the new sound at the end of the emitter's list, so the last index is
  // the sound just made.
  emitter->play(sample);
  return emitter->soundAt(emitter->soundCount() - 1)->getVoice();
}

TEST_F(EmitterSoundTest, VoiceSendsTheVolumeLawAndPanAndPitchInDeviceUnits) {
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  VirtualSound* voice = voiceOfNewSound(emitter, sample("law.wav"));
  voice->play();
  EXPECT_EQ(-10000, volumeOf(voice)) << "silent until the first apply";
  const struct {
    float volume;
    int32_t hundredths;
  } law[] = {{1, -31},          {0.9f, -123},       {0.75f, -282},     {0.5f, -637},       {0.25f, -1243},
             {0.1f, -2044},     {0.01f, -4057},     {0.001f, -6071},   {0.0001f, -10000},  {0.00011f, -8000},
             {0, -10000},       {1.035f, -1},       {1.2f, 0},         {1000, 0},          {NAN, -10000}};
  for (const auto& row : law) {
    // A restarted voice sends all three again.
    voice->stop();
    voice->play();
    voice->apply(row.volume, 0, 1);
    // Read off the table: full volume gives -31, not 0. The value -1 comes at 1.035 and 0 from 1.2
    // upward. At 0.0001 and below, at 0 and for NaN the floor of -10000 is sent, while 0.00011
    // already gives -8000.
    EXPECT_EQ(row.hundredths, volumeOf(voice)) << row.volume;
  }
  EXPECT_TRUE(voice->isStarted()) << "a volume above the device's top is sent as 0, no exit";

  voice->apply(0.5f, 0.5f, 1.5f);
  EXPECT_EQ(-637, volumeOf(voice));
  EXPECT_EQ(-5000, panOf(voice)) << "a positive engine pan is the left";
  EXPECT_EQ(33075u, frequencyOf(voice)) << "22050 Hz times the pitch";
  voice->apply(0.5f, -0.1171875f, 0.5f);
  // The engine pan -0.1171875 is scaled by -10000 to 1171.875 and sent as 1171, with the fraction
  // dropped. In the same way, 0.5 gave -5000.
  EXPECT_EQ(1171, panOf(voice));
  // The frequency is the sample's 22050 Hz times the pitch: 0.5 gives 11025, as 1.5 gave 33075.
  EXPECT_EQ(11025u, frequencyOf(voice));

  // Changes of 0.001 or less are not sent; unchanged pan and pitch neither.
  const int64_t calls = soundCallCount();
  // 0.5009 is 0.0009 away from the last sent 0.5, so no device call is made. 0.4985 is 0.0015 away
  // and is sent as -639.
  voice->apply(0.5009f, -0.1171875f, 0.5f);
  EXPECT_EQ(calls, soundCallCount());
  EXPECT_EQ(-637, volumeOf(voice));
  voice->apply(0.4985f, -0.1171875f, 0.5f);
  EXPECT_EQ(-639, volumeOf(voice));

  // A volume, pan or pitch that is no number sends silence, the centre and
  // frequency 0, the sample's own rate; the next real values are sent again.
  voice->apply(NAN, NAN, NAN);
  EXPECT_EQ(-10000, volumeOf(voice));
  EXPECT_EQ(0, panOf(voice));
  EXPECT_EQ(22050u, frequencyOf(voice));
  // The last values sent were the NaN replacements, so values equal to those sent before the NaN
  // still count as changes and go to the device again.
  voice->apply(0.5f, 0.5f, 1.5f);
  EXPECT_EQ(-637, volumeOf(voice)) << "not held at the NaN's silence";
  EXPECT_EQ(-5000, panOf(voice));
  EXPECT_EQ(33075u, frequencyOf(voice));

  // The master gain multiplies in; at 0 the voice is silent but plays on.
  sfxMasterVolume = 0;
  // With the global gain at 0, full volume is scaled to silence. The voice keeps its slot, so
  // playingCount stays 1.
  voice->apply(1, 0, 1);
  EXPECT_EQ(-10000, volumeOf(voice));
  EXPECT_TRUE(voice->isPlaying());
  EXPECT_EQ(1, VirtualSound::playingCount());
}

TEST_F(EmitterSoundTest, VoicesAreLimitedToFivePerSampleAnd128InAll) {
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  eSample* one = sample("one.wav");
  std::vector<VirtualSound*> voices;
  for (int i = 0; i < 6; ++i) {
    voices.push_back(voiceOfNewSound(emitter, one));
    voices.back()->play();
  }
  // The first five voices of one sample start with ids 0 to 4. The sixth stays idle until a voice
  // of that sample stops, and then takes id 2, the lowest one freed.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(voices[size_t(i)]->isStarted()) << i;
  EXPECT_FALSE(voices[5]->isStarted()) << "a sixth voice of the sample stays idle";
  voices[2]->stop();
  voices[5]->play();
  EXPECT_TRUE(voices[5]->isStarted());
  EXPECT_EQ(2, voices[5]->getId()) << "the lowest free id";
  EXPECT_EQ(5, VirtualSound::playingCount());

  // 26 samples of five voices each: the 129th and 130th voice are refused.
  for (VirtualSound* v : voices) v->stop();
  std::vector<VirtualSound*> all;
  // 26 × 5 = 130 voices, with no sample over its limit of five, so only the total cap of 128
  // refuses the last two. Ids run from 0 to 127 in start order.
  for (int s = 0; s < 26; ++s) {
    eSample* many = sample("many" + std::to_string(s) + ".wav", false, 100, 8);
    for (int i = 0; i < 5; ++i) {
      all.push_back(voiceOfNewSound(emitter, many));
      all.back()->play();
    }
  }
  EXPECT_EQ(128, VirtualSound::playingCount());
  EXPECT_TRUE(all[127]->isStarted());
  EXPECT_EQ(127, all[127]->getId());
  EXPECT_FALSE(all[128]->isStarted());
  EXPECT_FALSE(all[129]->isStarted());
  all[0]->stop();
  all[129]->play();
  EXPECT_TRUE(all[129]->isStarted());
  // Stopping the voice with id 0 frees a slot below the cap, and the refused voice takes that id
  // when played again.
  EXPECT_EQ(0, all[129]->getId());
}

TEST_F(EmitterSoundTest, VoicesPauseAndResumeTogetherWhereTheyStopped) {
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  VirtualSound* once = voiceOfNewSound(emitter, sample("once.wav"));
  VirtualSound* loop = voiceOfNewSound(emitter, sample("loop.wav", true));
  once->play();
  loop->play();
  EXPECT_TRUE(once->isPlaying());
  EXPECT_FALSE(loop->isPlaying()) << "a looping buffer's status is more than playing";
  render(441);  // 220.5 source frames
  uint32_t before = 0, after = 0;
  once->getBuffer()->getCurrentPosition(&before, nullptr);
  {
    StreamCapture out(std::cout);
    VirtualSound::pauseAll();
    // pauseAll prints how many voices it holds, and both count, the looping one included.
    EXPECT_EQ("Num played sounds 2\n", out.text());
  }
  EXPECT_TRUE(once->isPlaying()) << "a held one-shot survives the pause";
  EXPECT_TRUE(loop->isPlaying());
  uint32_t status = 1;
  once->getBuffer()->getStatus(&status);
  // The held voice still reports playing while its buffer status reads 0. Rendering then leaves
  // its position where it was.
  EXPECT_EQ(0u, status);
  render(441);
  once->getBuffer()->getCurrentPosition(&after, nullptr);
  EXPECT_EQ(before, after);
  {
    StreamCapture out(std::cout);
    VirtualSound::resumeAll();
    EXPECT_EQ("resumeAll Num played sounds 2\n", out.text());
  }
  EXPECT_FALSE(once->isPaused());
  once->getBuffer()->getStatus(&status);
  EXPECT_EQ(uint32_t(DSBSTATUS_PLAYING), status);
  loop->getBuffer()->getStatus(&status);
  // After resumeAll, the looping voice's buffer again carries the looping flag beside playing.
  EXPECT_EQ(uint32_t(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), status);
  EXPECT_EQ(440u, before) << "220 frames of 2 bytes, kept over the pause";
}

TEST_F(EmitterSoundTest, VoiceRendersItsVolumeOnBothChannels) {
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  VirtualSound* voice = voiceOfNewSound(emitter, sample("dc.wav"));
  voice->play();
  voice->apply(0.5f, 0, 1);
  const std::vector<int16_t> out = render(64);
  // Every rendered value, left and right alike, must sit within 1 of 7869 at volume 0.5 of this
  // sample.
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(7869, out[i], 1) << i;
}
