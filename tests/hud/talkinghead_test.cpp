// The talking head with envelopes built in the test: the timing of a speech
// and the writer's letter time, the mouth, the head swings and the bone
// angles, "stop", sound-off, a line without data, restart and the fatal
// errors. The scene's step is the gadget's time step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>
#include <string>
#include <vector>

#include "anim/ExtraCtrl.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "audio/SoundGadget.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "core/math/Random.h"
#include "hud/Speaking.h"
#include "scene/Transform.h"
#include "tests/hud/textwriter_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

// An actor that counts the "finishSpeaking" events it hears.
class TalkingHeadActor : public Actor {
 public:
  using Actor::Actor;
  // Counts the end-of-speech events while passing every message on to the actor.
  int32_t handleMessage(eMsg* message) override {
    if (message->is("finishSpeaking")) ++finished;
    return Actor::handleMessage(message);
  }
  int32_t finished = 0;
};

// A speech sample whose envelope holds the peaks, one per 367 frames of
// 22050 Hz 16-bit mono; made without a device, so only the envelope is kept.
eRef<eSample> talkingHeadSample(const std::vector<int16_t>& peaks, bool skipData = false) {
  // Each peak becomes 367 frames of 2 bytes, hence 734 bytes per peak in dataSize. The frames
  // alternate between the peak and minus half of it, so the peak is each group's largest sample.
  // With skipData the sample keeps no envelope.
  eWave wave;
  wave.name = eString("speech");
  wave.format.formatTag = 1;
  wave.format.channels = 1;
  wave.format.samplesPerSec = 22050;
  wave.format.bitsPerSample = 16;
  wave.dataSize = uint32_t(peaks.size() * 734);
  int16_t* frames = new int16_t[peaks.size() * 367];
  for (size_t p = 0; p < peaks.size(); ++p)
    for (size_t f = 0; f < 367; ++f) frames[p * 367 + f] = f % 2 ? peaks[p] : int16_t(-peaks[p] / 2);
  wave.data = reinterpret_cast<uint8_t*>(frames);
  return new eSample(wave, true, skipData);
}

// Sound is on through the "manual" back-end whatever an earlier test or the
// environment left: sound-off outlives a shutdown, so an application that
// opened the environment's back-end where no card answers leaves sound off.
class TalkingHeadTest : public TextWriterTest {
 protected:
  // The sound back-end variable is saved before being overwritten. The manual back-end is opened
  // so that sound is on whatever ran before. The random seed is saved because several tests set
  // it. The jaw and neck become the head's children so that bone lookup can find them.
  void SetUp() override {
    TextWriterTest::SetUp();
    const char* old = getenv("ZIB2_SOUND");
    hadBackend = old != nullptr;
    if (old) oldBackend = old;
    openSound("manual");
    savedSeed = g_randomSeed;
    head->attachTo(scene, -1);
    jaw->attachTo(head, -1);
    neck->attachTo(head, -1);
    sound->setName(eString("line"));
    speaking->setName(eString("talk"));
  }
  // Undoes SetUp: the gadget ends if it was begun and the seed is restored. The manual back-end is
  // opened once more so sound-off is cleared before shutdown. Then the environment variable is put
  // back or removed.
  void TearDown() override {
    if (speaking->_owner) speaking->end(head, nullptr);
    g_randomSeed = savedSeed;
    // A manual device last puts sound-off back before the device goes.
    openSound("manual");
    eAudio::shutdownSoundDevice();
    if (hadBackend)
      setenv("ZIB2_SOUND", oldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    TextWriterTest::TearDown();
  }
  // The variable must be set before initSoundDevice, which picks the back-end from it.
  static void openSound(const char* backend) {
    setenv("ZIB2_SOUND", backend, 1);
    eAudio::initSoundDevice(0);
  }
  void beginWithBones() {
    speaking->_bone1Name = eString("jaw");
    speaking->_bone2Name = eString("neck");
    speaking->begin(head, nullptr);
  }
  // Sends through the type's dispatcher, as a script would. The argument, if any, goes as a
  // referenced object.
  int32_t tell(const char* name, eRefCounter* argument = nullptr) {
    if (!argument) {
      eMsg m{eString(name)};
      return speaking->getTypeInfo()->dispatcher(speaking, &m);
    }
    eRefMsg m(eString(name), argument);
    return speaking->getTypeInfo()->dispatcher(speaking, &m);
  }
  void say(const std::vector<int16_t>& peaks) {
    sound->_speechSample = talkingHeadSample(peaks);
    tell("say", sound);
  }
  // The scene's last step is the gadget's time step, so dt sets how far each update advances.
  void speak(int32_t n, float dt = 1) {
    scene->_lastStep = dt;
    for (int32_t i = 0; i < n; ++i) speaking->update(*scene);
  }
  bool speakingNow() { return speaking->status(eString("isSpeaking"), nullptr); }
  // A bone counts as at rest when its controller's target is the identity turn.
  static bool atRest(const eExtraRotMultiCtrl* ctrl) { return ctrl->_target == eQuat::identity(); }

  bool hadBackend = false;
  std::string oldBackend;
  uint32_t savedSeed = 0;
  eRef<TalkingHeadActor> head = new TalkingHeadActor(eString("head"), nullptr);
  eRef<eTransform> jaw = new eTransform(eString("jaw"), nullptr);
  eRef<eTransform> neck = new eTransform(eString("neck"), nullptr);
  eRef<eSnd> sound = new eSnd;
  eRef<eSpeaking> speaking = new eSpeaking;
};

// 600 envelope entries take 300 updates, two entries per update: entries 0, 2, ..., 598. The
// writer's letter time is (300 - 10) / 60, the speech's ticks less ten spread over 60 glyphs. The
// 301st update ends the speech, drops the sample, closes the mouth and announces the end once.
TEST_F(TalkingHeadTest, SixHundredEntriesLastThreeHundredTicksAndFitTheWriter) {
  beginWriter();
  TextWriterTest::tell(writer, "setText", "LONG");  // 60 glyphs
  tell("setTextWriterEx", writer);
  speaking->begin(head, nullptr);
  say(std::vector<int16_t>(600, 5000));
  ASSERT_EQ(speaking->_sample->getEnvelopeCount(), 600);
  EXPECT_EQ(writer->_letterTime, (300.0f - 10) / 60);
  EXPECT_TRUE(speakingNow());
  speak(300);
  EXPECT_TRUE(speakingNow()) << "entries 0 .. 598 read";
  EXPECT_EQ(head->finished, 0);
  speak(1);
  EXPECT_FALSE(speakingNow());
  EXPECT_EQ(head->finished, 1);
  EXPECT_EQ(speaking->_sample.get(), nullptr);
  EXPECT_EQ(speaking->_loudness, 0.0f);
  speak(3);
  EXPECT_EQ(head->finished, 1) << "announced once";
}

// Peaks below 512 give a mouth target of 0, peaks from 512 to 9999 give 0.7, and peaks of 10000
// and up give 1. Each say starts from a closed mouth, so one update gives exactly 0.09 times the
// target.
TEST_F(TalkingHeadTest, TheMouthFollowsThePeaksAndClosesOverTheLastTenEntries) {
  speaking->begin(head, nullptr);
  const struct Case {
    int16_t peak;
    float target;
  } cases[] = {{400, 0}, {511, 0}, {512, 0.7f}, {5000, 0.7f}, {9999, 0.7f}, {10000, 1}, {20000, 1}};
  for (const Case& c : cases) {
    say(std::vector<int16_t>(100, c.peak));
    speak(1);
    EXPECT_FLOAT_EQ(speaking->_loudness, 0.09f * c.target) << c.peak;
  }
  // 30 entries: updates 1 .. 10 read entries 0 .. 18, update 11 entry 20, within the last 10.
  say(std::vector<int16_t>(30, 20000));
  speak(10);
  float open = 0;
  // The opening after ten updates at target 1, each keeping 0.91 of the last value and adding
  // 0.09.
  for (int32_t i = 0; i < 10; ++i) open = open * 0.91f + 0.09f;
  EXPECT_FLOAT_EQ(speaking->_loudness, open);
  speak(1);
  EXPECT_FLOAT_EQ(speaking->_loudness, open * 0.91f);
}

// The test steps its own copy of the shared generator in parallel with the gadget. A swing happens
// when the timer passes the tempo of 10 and uses three numbers. The first number is unused; the
// second sets the angle, 15 to 30 when the last angle was 15 or less and 0 to 12 otherwise. The
// third sets the new timer, from 0 to 4.
TEST_F(TalkingHeadTest, TheHeadSwingsFromTheSharedGenerator) {
  speaking->_tempo = 10;
  speaking->begin(head, nullptr);
  say(std::vector<int16_t>(400, 20000));
  g_randomSeed = 12345;
  // The generator's own rule, step by step.
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 214013u + 2531011u;
    return float(seed) / 4294967296.0f;
  };
  float angle = 0, timer = 0;
  std::vector<int32_t> swingTicks;
  for (int32_t tick = 1; tick <= 60; ++tick) {
    timer += 1;
    if (timer > 10) {
      next();
      const float u = next();
      angle = angle <= 15 ? 15 + u * 15 : u * 30 * 0.4f;
      timer = next() * 10 * 0.4f;
      swingTicks.push_back(tick);
    }
    speak(1);
    ASSERT_FLOAT_EQ(speaking->_headAngle, angle) << tick;
    ASSERT_FLOAT_EQ(speaking->_headTimer, timer) << tick;
  }
  ASSERT_GE(swingTicks.size(), 5u);
  EXPECT_EQ(swingTicks[0], 11) << "the first swing after tempo ticks";
  EXPECT_EQ(g_randomSeed, seed) << "three numbers per swing";
}

TEST_F(TalkingHeadTest, BoneAnglesTruncateByTheirOwnRules) {
  const struct Case {
    float offset1, scale1, offset2, scale2, value;
    int32_t bone1, bone2;
  } cases[] = {
      {0, 1.5f, 0, 1.5f, 0.7f, 190, 191},         // bone 1 truncates before the scale
      {-10, 1, 0, -1, 0, 1820, 0},                 // the defaults at rest
      {-10, 1, 0, -1, 10, 3640, -1820},            // toward zero on both sides
      {-10, 1, 0, -1, -20.0f, -1820, 3640},
  };
  // Each row sets both bones' offset and scale and reads both angles for one value. The integers
  // compare exactly, so the order of truncation and scaling shows in the results.
  for (const Case& c : cases) {
    speaking->_bone1Offset = c.offset1;
    speaking->_bone1Scale = c.scale1;
    speaking->_bone2Offset = c.offset2;
    speaking->_bone2Scale = c.scale2;
    EXPECT_EQ(speaking->bone1Angle(c.value), c.bone1) << c.value;
    EXPECT_EQ(speaking->bone2Angle(c.value), c.bone2) << c.value;
  }
}

// The neck already has a position controller, so the gadget wraps it as the new controller's inner
// one. The jaw has none and gets a fresh fixed-step, post-rotated controller. A second begin shows
// that an existing extra-rotation controller is reused rather than wrapped.
TEST_F(TalkingHeadTest, BonesGetControllersAndFollowTheVoice) {
  // The neck's own controller is wrapped; the jaw, without one, gets its pose.
  eRef<eExtraRotMultiCtrl> inner = new eExtraRotMultiCtrl(eSRP::identity());
  eRef<eExtraPosMultiCtrl> own = new eExtraPosMultiCtrl(eSRP::identity());
  neck->setSRPCtrl(own);
  speaking->_tempo = 10;
  speaking->_bone1AxisX = 2;
  speaking->_bone1AxisZ = 0;
  beginWithBones();
  eExtraRotMultiCtrl* jawCtrl = speaking->_boneCtrl[0];
  eExtraRotMultiCtrl* neckCtrl = speaking->_boneCtrl[1];
  ASSERT_TRUE(jawCtrl && neckCtrl);
  EXPECT_EQ(jaw->getSRPCtrl(), jawCtrl);
  EXPECT_EQ(neck->getSRPCtrl(), neckCtrl);
  EXPECT_EQ(neckCtrl->_inner.get(), own.get());
  EXPECT_TRUE(jawCtrl->_fixedStep && jawCtrl->_postRotated);
  EXPECT_TRUE(atRest(jawCtrl) && atRest(neckCtrl));

  // One that already is an extra-rotation controller is kept.
  speaking->end(head, nullptr);
  jaw->setSRPCtrl(inner);
  beginWithBones();
  EXPECT_EQ(speaking->_boneCtrl[0].get(), inner.get());
  jawCtrl = inner;

  g_randomSeed = 99;
  say(std::vector<int16_t>(200, 20000));
  speak(12);
  // Both bones are driven by the head angle times the mouth's opening. With these axis settings
  // the jaw turns about x and the neck about z.
  const float value = speaking->_headAngle * speaking->_loudness;
  ASSERT_GT(value, 0.0f);
  EXPECT_EQ(jawCtrl->_target, (eAxisAngle{ePoint3(1, 0, 0), speaking->bone1Angle(value)}.toQuat()));
  EXPECT_EQ(neckCtrl->_target, (eAxisAngle{ePoint3(0, 0, 1), speaking->bone2Angle(value)}.toQuat()));
  EXPECT_FLOAT_EQ(jawCtrl->_blend, 0.425f - 10 * 0.025f);
  EXPECT_FLOAT_EQ(neckCtrl->_blend, 0.415f - 10 * 0.025f);

  // Restart: blend 1 and rest, the writer forgotten.
  beginWriter();
  tell("setTextWriterEx", writer);
  speaking->restart();
  EXPECT_FALSE(speakingNow());
  EXPECT_EQ(speaking->_writer.get(), nullptr);
  EXPECT_EQ(jawCtrl->_blend, 1.0f);
  EXPECT_EQ(neckCtrl->_blend, 1.0f);
  EXPECT_TRUE(atRest(jawCtrl) && atRest(neckCtrl));
}

// stop puts the bones at rest immediately. The end event and the writer's closing come only on the
// fifth update after it, and only once.
TEST_F(TalkingHeadTest, StopRestsTheBonesAtOnceAndAnnouncesAfterFiveTicks) {
  beginWriter();
  beginWithBones();
  tell("setTextWriterEx", writer);
  g_randomSeed = 7;
  say(std::vector<int16_t>(200, 20000));
  speak(20);
  ASSERT_FALSE(atRest(speaking->_boneCtrl[0]));
  sound->_fading = false;
  EXPECT_EQ(tell("stop"), 1);
  EXPECT_FALSE(speakingNow());
  EXPECT_TRUE(atRest(speaking->_boneCtrl[0]) && atRest(speaking->_boneCtrl[1]));
  speak(4);
  EXPECT_EQ(head->finished, 0);
  EXPECT_FALSE(writer->_closing);
  speak(1);
  EXPECT_EQ(head->finished, 1);
  EXPECT_TRUE(writer->_closing) << "speakingFinish";
  EXPECT_EQ(speaking->_sample.get(), nullptr);
  speak(5);
  EXPECT_EQ(head->finished, 1);
}

// A sample with no envelope prints "NO SAMPLE" but still plays, which clears the fading flag. The
// speech lasts until the next update, which announces its end once.
TEST_F(TalkingHeadTest, ALineWithoutDataIsNoSample) {
  speaking->begin(head, nullptr);
  sound->_speechSample = talkingHeadSample(std::vector<int16_t>(100, 20000), true);
  ASSERT_EQ(sound->_speechSample->getEnvelope(), nullptr);
  sound->_fading = true;
  {
    StreamCapture console(std::cout);
    tell("say", sound);
    EXPECT_EQ(console.text(), "NO SAMPLE \n");
  }
  EXPECT_FALSE(sound->_fading) << "play sent";
  EXPECT_TRUE(speakingNow());
  speak(1);
  EXPECT_FALSE(speakingNow());
  EXPECT_EQ(head->finished, 1);
  speak(1);
  EXPECT_EQ(head->finished, 1);
}

// Sound off through a back-end without a device.
class TalkingHeadSoundOffTest : public TalkingHeadTest {
 protected:
  // The "none" back-end has no device, so sound is off for every test of this fixture.
  void SetUp() override {
    TalkingHeadTest::SetUp();
    openSound("none");
  }
};

// With sound off, stop needs no sound gadget and announces nothing. say does not play, so fading
// stays set, yet the bones still move with the envelope.
TEST_F(TalkingHeadSoundOffTest, TheHeadMovesWithoutPlay) {
  ASSERT_TRUE(eAudio::isSoundOff());
  beginWithBones();
  EXPECT_EQ(tell("stop"), 1) << "no sound gadget needed";
  speak(5);
  EXPECT_EQ(head->finished, 0) << "nothing was spoken";
  g_randomSeed = 7;
  sound->_fading = true;
  say(std::vector<int16_t>(200, 20000));
  EXPECT_TRUE(sound->_fading) << "no play";
  speak(20);
  EXPECT_FALSE(atRest(speaking->_boneCtrl[0]));
  EXPECT_FALSE(atRest(speaking->_boneCtrl[1]));
}

// stop without a sound object is fatal and names the head's path. So is a bone name that the head
// does not contain.
TEST_F(TalkingHeadTest, FatalErrors) {
  EXPECT_DEATH(
      {
        prepareToDie();
        speaking->begin(head, nullptr);
        tell("stop");
      },
      escaped("Message stop send, but there is no snd object ! " + std::string(head->getPath().c_str())));
  EXPECT_DEATH(
      {
        prepareToDie();
        speaking->_bone2Name = eString("nose");
        speaking->begin(head, nullptr);
      },
      escaped("no bone nose in actor head"));
}

}  // namespace
