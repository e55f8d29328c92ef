// The emitter's linked sound under the manual sound back end: the sample of
// its name is heard from the linked sound emitter at every restart.
#include <gtest/gtest.h>

#include "particle/ParticleEmiter.h"
#include "tests/audio/emitter_fixture.h"

namespace {

using EmitSoundTest = EmitterSoundTest;

TEST_F(EmitSoundTest, RestartsPlayTheLinkedSampleOnce) {
  eSample* boom = sample("boom.wav");
  ASSERT_TRUE(boom);
  eRef<ePointEmiter> fx = new ePointEmiter;
  fx->_soundName = eString("BOOM.wav");  // samples are found in any case
  fx->attachSoundEmiter();
  eSndEmiter* speaker = fx->_soundEmiter;
  ASSERT_TRUE(eKindCast<eSndEmiterOmni>(speaker));
  EXPECT_EQ(fx.get(), speaker->getParent());
  fx->restartThenPlay();
  ASSERT_EQ(1, speaker->soundCount());
  // Held so that the next restart's sound cannot take this one's address.
  eRef<eSound> heard = speaker->soundAt(0);
  EXPECT_EQ(boom, heard->getSample());
  EXPECT_EQ(1, heard->getVolume());
  EXPECT_EQ(1, heard->getPitch());
  EXPECT_EQ(0, heard->getPanOffset());
  fx->restartThenPlay();
  ASSERT_EQ(1, speaker->soundCount()) << "the kill ends the sound of the last restart";
  EXPECT_TRUE(heard->isFinished());
  EXPECT_NE(heard.get(), speaker->soundAt(0));
  EXPECT_FALSE(speaker->soundAt(0)->isFinished());
  heard = nullptr;

  // No name, or no linked emitter: nothing is played.
  fx->_soundName = eString();
  fx->restartThenPlay();
  EXPECT_EQ(0, speaker->soundCount());
  fx->removeSoundEmiter();
  EXPECT_EQ(0, fx->childCount());
  EXPECT_FALSE(fx->_ownsSoundEmiter);
  fx->_soundName = eString("boom.wav");
  fx->restartThenPlay();
}

// The effects' sound callbacks end their sounds by answering false.
class EmitSoundStopper : public eSoundCallback {
 public:
  bool update(eSound*, eAnimate*, float, float) override {
    ++calls;
    return false;
  }
  int32_t calls = 0;
};

TEST_F(EmitSoundTest, ACallbackAnsweringFalseEndsItsSoundAtTheNextUpdate) {
  eSample* hum = sample("hum.wav", true);
  eSndEmiterOmni* speaker = keep(new eSndEmiterOmni(1000, 2000));
  eRef<EmitSoundStopper> stopper = new EmitSoundStopper;
  eSound* sound = speaker->playWithCallback(hum, stopper);
  ASSERT_TRUE(sound);
  ASSERT_EQ(1, speaker->soundCount());
  speaker->update(nullptr, 1, 1, nullptr, false);
  EXPECT_EQ(1, stopper->calls);
  EXPECT_EQ(0, speaker->soundCount());
}

}  // namespace
