// Speech lines: the language's file name, the load of the pending lines with
// their persistent gate, the fading callback, and the list that must not
// outlive its gadgets.
#include <gtest/gtest.h>

#include "tests/audio/sndgadget_fixture.h"

namespace {

// The value the persistent-float hook reports for index 7.
float speechPersistentValue = 0;
// Installed as the game-flow hook: index 7 reads speechPersistentValue, and any other index gives
// 0.
float speechPersistentFloat(int32_t index) { return index == 7 ? speechPersistentValue : 0; }

class SpeechTest : public SndGadgetTest {
 protected:
  // A speech gadget on the actor whose wave names the line.
  eRef<eSnd> line(const char* name, const char* wave) {
    // Setting _isSpeech marks the gadget as a speech line, so begin lists it for loading.
    eRef<eSnd> g = gadget(name);
    prop(name, "wave", wave);
    g->_isSpeech = true;
    return g;
  }
};

TEST(SpeechNames, TheLanguagesRecordingOfALine) {
  const struct {
    const char* wave;
    const char* language;
    const char* file;
  } cases[] = {
      {"voices\\speech\\firefly_22.wav", "en", "voices_en\\speech\\firefly_22pc.wav"},
      {"Voices/Speech/FIREFLY_22_take2.WAV", "de", "voices_de\\speech\\firefly_22pc.wav"},
      {"voices\\speech\\owl_01.wav", "pl", "voices_pl\\speech\\owl_01.wav"},  // no id: the name kept
      // The first id in the table's order, not the first in the name.
      {"voices\\beaver_12\\firefly_22.wav", "en", "voices_en\\beaver_12\\firefly_22pc.wav"},
      {"voices\\beaver_10\\beaver_11.wav", "en", "voices_en\\beaver_10pc.wav"},
      {"voice", "en", "voices_en"},
  };
  for (const auto& c : cases) EXPECT_EQ(speechFileName(c.wave, c.language), c.file) << c.wave;
}

// Each update moves the current volume 15 percent of the way to the target and sets it on the
// sound: 0.81 + 0.15 × (0.9 − 0.81) = 0.8235. With target 0 the volume shrinks by 0.85 per update.
// Once it falls below 0.01, update returns false and leaves both the current and the sound volume
// at 0.
TEST_F(SpeechTest, TheCallbackRisesThenDecaysUntilTheSoundEnds) {
  eRef<eSpeechSoundCallback> callback = new eSpeechSoundCallback;
  EXPECT_EQ(callback->_targetVolume, 1);
  EXPECT_EQ(callback->_currentVolume, 1);
  eRef<eSound> sound = new eSound(eAudio::getSample("zib/landingSoft.wav"), nullptr, nullptr);
  callback->_targetVolume = 0.9f;
  callback->_currentVolume = 0.81f;
  EXPECT_TRUE(callback->update(sound, nullptr, 0, 0));
  EXPECT_FLOAT_EQ(sound->getVolume(), 0.8235f);
  // Sixty more steps each shrink the remaining gap by 0.85, which brings it well inside the
  // tolerance.
  for (int32_t i = 0; i < 60; ++i) callback->update(sound, nullptr, 0, 0);
  EXPECT_NEAR(sound->getVolume(), 0.9f, 1e-4f);
  // Stopped: 0.9 × 0.85^n falls below 0.01 at the 28th update.
  callback->_targetVolume = 0;
  for (int32_t i = 1; i < 28; ++i) ASSERT_TRUE(callback->update(sound, nullptr, 0, 0)) << i;
  EXPECT_FALSE(callback->update(sound, nullptr, 0, 0));
  EXPECT_EQ(callback->_currentVolume, 0);
  EXPECT_EQ(sound->getVolume(), 0);
}

// begin lists each speech line once without loading it. loadPendingSpeech then loads the
// language's files in listing order, rewrites _wave to that name and empties the list.
TEST_F(SpeechTest, TheLevelLoadLoadsTheLinesInTheLanguage) {
  writeSampleFile("voices_en/speech/firefly_22pc.wav");
  writeSampleFile("voices_en/speech/turtle_06pc.wav");
  eRef<eSnd> first = line("first", "voices\\speech\\firefly_22.wav");
  eRef<eSnd> second = line("second", "voices/speech/turtle_06_b.wav");
  first->begin(actor, state);
  second->begin(actor, state);
  first->begin(actor, state);  // listed once
  EXPECT_EQ(eSnd::pendingSpeechCount(), 2);
  EXPECT_EQ(eAudio::registeredSampleCount(), 0) << "nothing loaded at begin";
  send(first, "play");
  EXPECT_EQ(first->getEmitter()->soundCount(), 0) << "not loaded yet: silent";

  // The recording lists each loaded sample's path under sound/, in load order.
  beginOrderRecording();
  eSnd::loadPendingSpeech();
  EXPECT_EQ(endOrderRecording(),
            "sound/voices_en\\speech\\firefly_22pc.wav\nsound/voices_en\\speech\\turtle_06pc.wav\n");
  EXPECT_EQ(eSnd::pendingSpeechCount(), 0);
  EXPECT_STREQ(first->_wave.c_str(), "voices_en\\speech\\firefly_22pc.wav");
  eSample* sample = first->getSpeechSample();
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample, eAudio::getSample("voices_en\\speech\\firefly_22pc.wav"));
  EXPECT_GT(sample->getEnvelopeCount(), 0);
  EXPECT_FALSE(sample->isDataSkipped());

  // "play" starts the line with its callback and keeps no sound.
  EXPECT_EQ(send(first, "play"), 1);
  eSndEmiter* emitter = first->getEmitter();
  ASSERT_EQ(emitter->soundCount(), 1);
  EXPECT_EQ(first->getLoopedSound(), nullptr);
  // Play starts the callback at 0.81, so the first update gives the 0.8235 traced in the callback
  // test.
  EXPECT_EQ(first->_speechCallback->_currentVolume, 0.81f);
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_FLOAT_EQ(emitter->soundAt(0)->getVolume(), 0.8235f);
  // stopSound drops the target to 0, and the 0.85 decay ends the sound within the 40 updates
  // allowed.
  first->stopSound();
  EXPECT_EQ(first->_speechCallback->_targetVolume, 0);
  for (int32_t i = 0; i < 40 && emitter->soundCount() > 0; ++i) emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(emitter->soundCount(), 0) << "faded out and ended";

  first->restart();
  EXPECT_EQ(first->_speechCallback->_targetVolume, 1);
  EXPECT_EQ(first->_speechCallback->_currentVolume, 0.9f);
  first->end(actor, state);
  EXPECT_EQ(first->_speechCallback, nullptr);
}

// The gate compares integer parts. The open line's 2.2 and the reported 2.75 share 2, so that line
// loads fully. The gated line's 3 does not match, so its sample loads with its data skipped and no
// envelopes, and play gives no sound.
TEST_F(SpeechTest, APersistentValueThatDiffersLoadsTheLineWithoutData) {
  writeSampleFile("voices_en/speech/parrot_11pc.wav");
  writeSampleFile("voices_en/speech/parrot_19pc.wav");
  theGameFlowHooks.getPersistentFloat = speechPersistentFloat;
  speechPersistentValue = 2.75f;
  eRef<eSnd> gated = line("gated", "voices\\speech\\parrot_11.wav");
  gated->_persistantFloatID = 7.5f;
  gated->_persistantFloatValue = 3;
  eRef<eSnd> open = line("open", "voices\\speech\\parrot_19.wav");
  open->_persistantFloatID = 7;
  open->_persistantFloatValue = 2.2f;  // the integer parts match
  gated->begin(actor, state);
  open->begin(actor, state);
  eSnd::loadPendingSpeech();
  ASSERT_NE(gated->getSpeechSample(), nullptr);
  EXPECT_TRUE(gated->getSpeechSample()->isDataSkipped());
  EXPECT_EQ(gated->getSpeechSample()->getEnvelopeCount(), 0) << "nothing for the talking heads";
  EXPECT_FALSE(open->getSpeechSample()->isDataSkipped());
  send(gated, "play");
  EXPECT_EQ(gated->getEmitter()->soundCount(), 0) << "no data: no voice";
  send(open, "play");
  EXPECT_EQ(open->getEmitter()->soundCount(), 1);
}

// A line whose gadget ends before the load leaves the list, so nothing is loaded.
// clearPendingSpeech drops every listed line, so a later load gives kept no sample.
TEST_F(SpeechTest, ALineThatEndsLeavesTheList) {
  writeSampleFile("voices_en/speech/beaver_12pc.wav");
  // An actor made during play: its line is listed after the level's load,
  // and the actor goes before the next one.
  eRef<eSnd> late = line("late", "voices\\speech\\beaver_12.wav");
  late->begin(actor, state);
  EXPECT_EQ(eSnd::pendingSpeechCount(), 1);
  late->end(actor, state);
  // The last reference is dropped as well, so the count is checked with the gadget gone.
  late = nullptr;
  EXPECT_EQ(eSnd::pendingSpeechCount(), 0);
  eSnd::loadPendingSpeech();
  EXPECT_EQ(eAudio::registeredSampleCount(), 0);

  eRef<eSnd> kept = line("kept", "voices\\speech\\beaver_12.wav");
  kept->begin(actor, state);
  eSnd::clearPendingSpeech();
  eSnd::loadPendingSpeech();
  EXPECT_EQ(kept->getSpeechSample(), nullptr);
}

}  // namespace
