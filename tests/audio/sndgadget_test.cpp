// The sound gadget: its emitter, "play" with jitter and distance, the looped
// sound's stop, fade and pitch glide, restart, and the static variant.
#include <gtest/gtest.h>

#include <vector>

#include "anim/Animate.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "scene/actions.h"
#include "tests/audio/sndgadget_fixture.h"

namespace {

// The names of an enum walk in order, each with its default ("-" for none).
class SndGadgetEnumNames : public eEnumMsg {
 public:
  // Messages and string properties carry no default, so each is recorded with "-" as the marker.
  void enumMessage(const char* name, const eTypeInfo*) override { items.push_back(std::string(name) + "=-"); }
  void enumStringProperty(const char* name, const eTypeInfo*, bool) override { items.push_back(std::string(name) + "=-"); }
  void enumBoolField(const char* name, eBoolField, bool value) override {
    items.push_back(std::string(name) + "=" + (value ? "true" : "false"));
  }
  // std::to_string prints six decimals, which is why the wanted list reads "0.000000" and
  // "256.000000".
  void enumFloatField(const char* name, eFloatField, float value) override {
    items.push_back(std::string(name) + "=" + std::to_string(value));
  }
  std::vector<std::string> items;
};

// The updates of the actor's player with a frame time of 1.
void SndGadgetUpdate(eSnd* g, int32_t times) {
  eAnimate player;
  // Each update then counts as one step, so a fade of 30 takes exactly 30 calls, as the fade test
  // traces.
  player._lastStep = 1;
  for (int32_t i = 0; i < times; ++i) g->update(player);
}

TEST_F(SndGadgetTest, BeginFindsOrMakesTheEmitter) {
  eSndEmiterOmni* named = new eSndEmiterOmni(1, 2);
  named->setName(eString("mouth"));
  (new eGroup(eString("head"), actor))->attachChild(named, -1);

  eRef<eSnd> onNamed = gadget("onNamed");
  prop("onNamed", "emiterName", "mouth");
  // The emitter is found though it sits under the "head" group and not directly under the actor,
  // so the lookup goes below the actor's own children.
  onNamed->begin(actor, state);
  EXPECT_EQ(onNamed->getEmitter(), named);
  EXPECT_EQ(onNamed->getUpdateRate(), 30.0f);
  EXPECT_STREQ(onNamed->getFamilyName(), "eSnd");

  // Without a name: the scene's ambient emitter, made first in the scene once.
  eRef<eSnd> first = gadget("first"), second = gadget("second");
  first->begin(actor, state);
  second->begin(actor, state);
  ASSERT_NE(first->getEmitter(), nullptr);
  EXPECT_EQ(first->getEmitter(), second->getEmitter());
  // The ambient emitter is made once, at index 0 of the scene; the second gadget's begin finds it
  // instead of making another.
  EXPECT_EQ(scene->childAt(0), first->getEmitter());
  EXPECT_STREQ(first->getEmitter()->getName().c_str(), "&SceneAmbSndEmtr");
  EXPECT_TRUE(first->getEmitter()->isKindOf(&eSndEmiterAmb::typeInfo));

  // An omni emitter made last under the actor, named by emiterName or not.
  for (const char* name : {"", "voice"}) {
    // The loop runs once without and once with emiterName: an empty name gives the gadget
    // "unnamed" and sets no property.
    eRef<eSnd> omni = gadget(*name ? "named" : "unnamed");
    if (*name) prop("named", "emiterName", name);
    // With _createOmniEmiter set, begin builds a new omni emitter instead of looking one up;
    // _omniR1 becomes its inner radius and the outer one stays at the default _omniR2 of 2048.
    omni->_createOmniEmiter = true;
    omni->_omniR1 = 100;
    omni->begin(actor, state);
    eSndEmiterOmni* made = eKindCast<eSndEmiterOmni>(omni->getEmitter());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(actor->childAt(actor->childCount() - 1), made);
    EXPECT_STREQ(made->getName().c_str(), *name ? name : "OmniEmiterCreatedByGadget");
    EXPECT_EQ(made->getInnerRadius(), 100);
    EXPECT_EQ(made->getOuterRadius(), 2048);
  }
}

TEST_F(SndGadgetTest, AMissingOrWrongEmitterIsFatal) {
  new eGroup(eString("plank"), actor);
  eRef<eSnd> g = gadget("snd");
  prop("snd", "emiterName", "nowhere");
  EXPECT_DEATH(g->begin(actor, state), "Cannot find sound emiter nowhere\\.");
  // Clearing the state's sections drops the earlier emiterName before "plank" is set, so the
  // second begin sees only the new name.
  state->_sections.clear();
  prop("snd", "emiterName", "plank");
  // "plank" is found, being a group under the actor, but it fails the emitter kind check, which
  // has its own fatal message.
  EXPECT_DEATH(g->begin(actor, state), "'plank' is not a sound emiter\\.");
}

TEST_F(SndGadgetTest, PlayOnAOneShotPlaysEachTimeOnALoopOnce) {
  writeSampleFile("loop.wav", true);
  eRef<eSnd> shot = gadget("shot"), loop = gadget("loop");
  prop("shot", "wave", "zib/landingSoft.wav");
  prop("loop", "wave", "loop.wav");
  shot->begin(actor, state);
  EXPECT_EQ(eAudio::registeredSampleCount(), 6) << "the wave and its variants loaded at begin";
  loop->begin(actor, state);
  eSndEmiter* emitter = shot->getEmitter();
  // A one-shot answers 1 and adds a new sound on every play; it never keeps a looped sound.
  EXPECT_EQ(send(shot, "play"), 1);
  EXPECT_EQ(send(shot, "play"), 1);
  EXPECT_EQ(emitter->soundCount(), 2);
  EXPECT_EQ(shot->getLoopedSound(), nullptr);

  send(loop, "play");
  eSound* looped = loop->getLoopedSound();
  ASSERT_NE(looped, nullptr);
  // setPitch sets the target factor to 2 while the current one is 1; each update moves half the
  // remaining gap: 1 + 0.5 = 1.5, then 1.5 + 0.25 = 1.75.
  send(loop, "setPitch", 2);
  SndGadgetUpdate(loop, 1);
  EXPECT_EQ(looped->getPitch(), 1.5f) << "half way to the target each update";
  SndGadgetUpdate(loop, 1);
  EXPECT_EQ(looped->getPitch(), 1.75f);
  // Playing while a loop runs adds no sound and keeps the same loop, but sets both the current and
  // the target pitch factor back to 1.
  send(loop, "play");
  EXPECT_EQ(emitter->soundCount(), 3) << "no second loop";
  EXPECT_EQ(loop->getLoopedSound(), looped);
  EXPECT_EQ(loop->_pitchFactor, 1);
  EXPECT_EQ(loop->_targetPitchFactor, 1);

  // setVolume and stop answer -1; setVolume writes straight to the looped sound, and stop finishes
  // the loop and forgets it, so the next play starts a fresh one.
  EXPECT_EQ(send(loop, "setVolume", 0.25f), -1);
  EXPECT_EQ(looped->getVolume(), 0.25f);
  EXPECT_EQ(send(loop, "stop"), -1);
  EXPECT_EQ(loop->getLoopedSound(), nullptr);
  EXPECT_TRUE(looped->isFinished());
  send(loop, "play");
  ASSERT_NE(loop->getLoopedSound(), nullptr);
  EXPECT_NE(loop->getLoopedSound(), looped) << "a new loop after stop";

  // Without a wave nothing plays.
  eRef<eSnd> silent = gadget("silent");
  silent->begin(actor, state);
  send(silent, "play");
  // The count is what the shot and loop gadgets left; the gadget with no wave adds nothing to the
  // shared emitter.
  EXPECT_EQ(emitter->soundCount(), 4);
}

TEST_F(SndGadgetTest, PlayJittersVolumePitchAndPan) {
  eRef<eSnd> g = gadget("snd");
  prop("snd", "wave", "zib/landingSoft.wav");
  g->begin(actor, state);
  g->_randomVolRange = 0.5f;
  g->_randomPitchRange = 0.4f;
  g->_randomPanRange = 0.6f;
  g->_pan = 0.1f;
  // From the seed 1000 the generator gives 0.0504181, 0.1254569, 0.4096957.
  g_randomSeed = 1000;
  // The expected values match volume 1 − 0.5 × 0.0504181, pitch 1 + 0.4 × (0.5 − 0.1254569) and
  // pan 0.1 + 0.6 × (0.4096957 − 0.5), the draws used in that order.
  send(g, "play");
  eSound* sound = g->getEmitter()->soundAt(0);
  EXPECT_FLOAT_EQ(sound->getVolume(), 0.97479093f);
  EXPECT_FLOAT_EQ(sound->getPitch(), 1.1498172f);
  EXPECT_FLOAT_EQ(sound->getPanOffset(), 0.045817446f);
  // The volume reduction stays within the range: (0.5, 1].
  for (int32_t i = 1; i < 200; ++i) send(g, "play");
  ASSERT_EQ(g->getEmitter()->soundCount(), 200);
  for (int32_t i = 0; i < 200; ++i) {
    const float volume = g->getEmitter()->soundAt(i)->getVolume();
    EXPECT_GT(volume, 0.5f);
    EXPECT_LE(volume, 1.0f);
  }
  // A pan beyond the side is cut to it.
  g->_randomPanRange = 0;
  g->_pan = -3;
  send(g, "play");
  EXPECT_EQ(g->getEmitter()->soundAt(200)->getPanOffset(), -1);
}

TEST_F(SndGadgetTest, AmbientsAttenuateAndPanByDistanceOnce) {
  eRef<eSnd> g = gadget("snd");
  prop("snd", "wave", "zib/landingSoft.wav");
  g->begin(actor, state);
  // The option makes play work out volume and pan from the listener's distance, using the defaults
  // ambientMinDistant 256, ambientMaxDistant 1024 and ambientMaxAttenuation 0.2.
  g->_calculateVolumeForAmbients = true;
  const struct {
    float x;  // the listener on the x axis, the actor at the origin
    float volume, pan;
  } cases[] = {
      {100, 1, 0.3f * 100 / 512},  // drawn in towards the centre within 512
      {256, 1, 0.3f * 256 / 512},
      {640, 0.5f, 0.3f},
      {-640, 0.5f, -0.3f},
      {832, 0.25f, 0.3f},
      {900, 0.2f, 0.3f},  // 1 - 644 / 768 = 0.161: raised to 0.2
      {2000, 0.2f, 0.3f},
  };
  // Volume falls linearly from 1 at 256 to 0 at 1024, floored at 0.2: 640 gives 1 − 384 / 768 =
  // 0.5 and 832 gives 1 − 576 / 768 = 0.25. Pan is 0.3 × x / 512, capped at 0.3 on the listener's
  // side.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    eListener::transform.position = ePoint3(c.x, 0, 0);
    // Resetting the emitter empties its list, so soundAt(0) is the sound played in this pass.
    g->getEmitter()->reset(nullptr);
    send(g, "play");
    eSound* sound = g->getEmitter()->soundAt(0);
    EXPECT_NEAR(sound->getVolume(), c.volume, 1e-6f);
    EXPECT_NEAR(sound->getPanOffset(), c.pan, 1e-6f);
    // Moving the ear later changes neither.
    eListener::transform.position = ePoint3(0, 0, 0);
    // The values are fixed when the sound is played; an emitter update with the listener at the
    // actor does not recompute them.
    g->getEmitter()->update(nullptr, 1, 0, nullptr, false);
    EXPECT_NEAR(sound->getVolume(), c.volume, 1e-6f);
  }
  // Without the option: full volume, centred, wherever the ear is.
  g->_calculateVolumeForAmbients = false;
  eListener::transform.position = ePoint3(2000, 0, 0);
  g->getEmitter()->reset(nullptr);
  send(g, "play");
  EXPECT_EQ(g->getEmitter()->soundAt(0)->getVolume(), 1);
  EXPECT_EQ(g->getEmitter()->soundAt(0)->getPanOffset(), 0);
}

TEST_F(SndGadgetTest, AFadeSilencesTheLoopAndLeavesItPlaying) {
  writeSampleFile("loop.wav", true);
  eRef<eSnd> g = gadget("loop");
  prop("loop", "wave", "loop.wav");
  g->begin(actor, state);
  // With volume 0.5 and a fade of 30 updates, each step takes 0.5 / 30: after 29 steps 0.5 / 30 is
  // left, and after the 30th the volume is 0.
  g->_volume = 0.5f;
  send(g, "play");
  eSound* looped = g->getLoopedSound();
  ASSERT_NE(looped, nullptr);
  EXPECT_EQ(send(g, "fadeOutSnd", 30), -1);
  SndGadgetUpdate(g, 29);
  EXPECT_GT(looped->getVolume(), 0);
  EXPECT_NEAR(looped->getVolume(), 0.5f / 30, 1e-5f);
  SndGadgetUpdate(g, 1);
  EXPECT_EQ(looped->getVolume(), 0);
  // A finished fade leaves the loop silent but still playing and still in the emitter's list.
  EXPECT_FALSE(looped->isFinished());
  EXPECT_EQ(g->getEmitter()->soundCount(), 1);
  // Playing again ends the fade: the volume is left to the caller.
  send(g, "fadeOutSnd", 30);
  // play cancels the running fade, so a volume set afterwards is not touched by later updates.
  send(g, "play");
  looped->setVolume(0.4f);
  SndGadgetUpdate(g, 5);
  EXPECT_EQ(looped->getVolume(), 0.4f);
}

TEST_F(SndGadgetTest, RestartForgetsTheLoopAndTheStaticGadgetIsShared) {
  writeSampleFile("loop.wav", true);
  eRef<eSnd> g = gadget("loop");
  prop("loop", "wave", "loop.wav");
  g->begin(actor, state);
  send(g, "play");
  send(g, "setPitch", 2);
  // restart forgets the looped sound and sets the pitch target back to 1.
  g->restart();
  EXPECT_EQ(g->getLoopedSound(), nullptr);
  EXPECT_EQ(g->_targetPitchFactor, 1);

  // The static variant reads the same "loop" properties, so it plays the same looped wave.
  eRef<eStaticSnd> still = gadget<eStaticSnd>("loop");
  still->begin(actor, state);
  send(still, "play");
  eSound* looped = still->getLoopedSound();
  send(still, "setPitch", 2);
  send(still, "fadeOutSnd", 1);
  // Neither the pitch glide nor the fade changes the static gadget's loop, even after five
  // updates.
  SndGadgetUpdate(still, 5);
  EXPECT_EQ(looped->getPitch(), 1) << "no glide";
  EXPECT_EQ(looped->getVolume(), 1) << "no fade";
  eCloner cloner(1);
  // Cloning hands back the static gadget itself, while a plain eSnd gets a distinct copy of the
  // same type.
  EXPECT_EQ(cloner.clone(still.get()), still.get());
  eRef<eSnd> copy = static_cast<eSnd*>(cloner.clone(g.get()));
  EXPECT_NE(copy.get(), g.get());
  EXPECT_EQ(copy->getTypeInfo(), &eSnd::typeInfo);
}

TEST_F(SndGadgetTest, TheScriptInterfaceInItsOrder) {
  SndGadgetEnumNames names;
  // The dispatcher walks eStaticSnd's script interface with no object and reports each entry to
  // the recorder in declaration order.
  eStaticSnd::typeInfo.dispatcher(nullptr, &names);
  const std::vector<std::string> wanted = {
      "wave=-", "emiterName=-", "randomVolRange=0.000000", "randomPitchRange=0.000000", "randomPanRange=0.000000",
      "pan=0.000000", "play=-", "stop=-", "setPitch=-", "setVolume=-", "fadeOutSnd=-", "volume=1.000000",
      "calculateVolumeForAmbients=false", "ambientMinDistant=256.000000", "ambientMaxDistant=1024.000000",
      "ambientMaxAttenuation=0.200000", "isSpeech=false", "createOmniEmiter=false", "omniR1=512.000000",
      "omniR2=2048.000000", "persistantFloatID=-100.000000", "persistantFloatValue=-1.000000",
  };
  EXPECT_EQ(names.items, wanted);
  // A new gadget starts at those defaults.
  eRef<eSnd> g = gadget("snd");
  EXPECT_EQ(g->_volume, 1);
  EXPECT_EQ(g->_ambientMinDistant, 256);
  EXPECT_EQ(g->_ambientMaxDistant, 1024);
  EXPECT_EQ(g->_ambientMaxAttenuation, 0.2f);
  EXPECT_EQ(g->_omniR1, 512);
  EXPECT_EQ(g->_omniR2, 2048);
  EXPECT_EQ(g->_persistantFloatID, -100);
  EXPECT_EQ(g->_persistantFloatValue, -1);
}

}  // namespace
