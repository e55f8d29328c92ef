#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "core/io/Archive.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Anim.h"
#include "jix/Namespace.h"
#include "jix/ScriptWarnings.h"
#include "scene/DebugKeys.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

namespace {

// The actor "hero" with the tracks idle (SINGLE), npc_walk (REPEAT) and run
// (SINGLE), each 10 long, and a script: Move names walk with the prefix npc,
// Inner (in Move) names nothing of its own, Quiet names nothing at all and
// Run names run. A Teller in the root hears what reaches the script.
struct AnimFixture : ::testing::Test {
  eRef<Actor> hero = new Actor(eString("hero"), nullptr);
  eRef<Namespace> root = new Namespace(eString("hero"));
  // child() hangs each state under the one given, so root must be declared first; Inner sits under
  // Move and inherits from it.
  State* move = child(root, "Move");
  State* inner = child(move, "Inner");
  State* quiet = child(root, "Quiet");
  State* run = child(root, "Run");
  Teller* ears = new Teller;
  eRef<Anim> anim = new Anim;

  AnimFixture() {
    // Track indices follow the order of addTrack: idle 0, npc_walk 1, run 2.
    hero->addTrack(new eTrack(eString("idle"), 0, 10, LT_SINGLE));
    hero->addTrack(new eTrack(eString("npc_walk"), 5, 15, LT_REPEAT));
    hero->addTrack(new eTrack(eString("run"), 0, 10, LT_SINGLE));
    move->_animName = eString("walk");
    move->_animPrefix = eString("npc");
    run->_animName = eString("run");
    declare(root, hero, 0, ears, "ears");
    hero->_script = root;
    setPath(hero, {root});
    // begin binds each state's _animTrack by name and prefix, so it has to run after the tracks
    // and state names are set.
    anim->begin(hero, root);
  }

  eAnimState* newest() { return hero->newestState(); }
  // One update with the newest state's time set.
  void at(float time) {
    newest()->time = time;
    anim->update(*hero);
  }
  bool finishedN(float n) {
    eRef<eFloat> x = new eFloat(n);
    return anim->status(eString("isFinishedN"), x);
  }
  int32_t send(const char* name, eRefCounter* argument = nullptr) {
    // An argument turns the message into an eRefMsg. handleMessage answers 1 when the message is
    // handled and -1 when it is not, as the tests below check.
    eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return anim->handleMessage(m);
  }
};
using AnimFixtureDeathTest = AnimFixture;

TEST_F(AnimFixture, StatesBindByNameAndPrefixUpTheirEnclosingStates) {
  // Move's prefix and name make "npc_walk", index 1. Run finds "run" at 2. Quiet and root name
  // nothing and stay -1.
  EXPECT_EQ(move->_animTrack, 1);
  EXPECT_EQ(inner->_animTrack, 1) << "name and prefix come from the enclosing state";
  EXPECT_EQ(run->_animTrack, 2);
  EXPECT_EQ(quiet->_animTrack, -1);
  EXPECT_EQ(root->_animTrack, -1);

  // A name without a track: the block on the standard output and one warning.
  State* swim = child(quiet, "Swim");
  swim->_animName = eString("swim");
  // Preset to 4 to show that a failed lookup sets the index back to -1.
  swim->_animTrack = 4;
  const int32_t warnings = scriptWarningCount;
  StreamCapture out(std::cout);
  anim->bindStateAnimation(swim);
  anim->bindStateAnimation(quiet);
  // The warning is printed between two lines of 66 '@' characters.
  const std::string frame(66, '@');
  EXPECT_EQ(out.text(), frame + "\n@WARNING: hero[state: hero::Quiet::Swim]: no such animation: \"swim\".\n" + frame + "\n");
  EXPECT_EQ(scriptWarningCount, warnings + 1) << "a state without any name is no warning";
  EXPECT_EQ(swim->_animTrack, -1);
  // scriptWarningCount is program-wide, so the test puts back the value it found.
  scriptWarningCount = warnings;
}

TEST_F(AnimFixture, TrackLengthOfTheStatesTrack) {
  // npc_walk runs from 5 to 15; run from 0 to 10.
  EXPECT_EQ(10.0f, anim->getTrackLength(move));
  EXPECT_EQ(10.0f, anim->getTrackLength(inner));
  EXPECT_EQ(10.0f, anim->getTrackLength(run));
  // The new track, "stop", is index 3 and runs from 4 to 4, so its length is 0. Index 4 is beyond
  // hero's four tracks, and it also gives 0.
  hero->addTrack(new eTrack(eString("stop"), 4, 4, LT_SINGLE));
  run->_animTrack = 3;
  EXPECT_EQ(0.0f, anim->getTrackLength(run)) << "a track of no length";
  EXPECT_EQ(0.0f, anim->getTrackLength(quiet)) << "no track";
  EXPECT_EQ(0.0f, anim->getTrackLength(nullptr));
  run->_animTrack = 4;
  EXPECT_EQ(0.0f, anim->getTrackLength(run)) << "an index of another actor's tracks";
}

TEST_F(AnimFixture, EnteringStatesStartsTheirTracks) {
  anim->applyProperties(quiet);
  EXPECT_EQ(newest(), nullptr) << "an unbound state starts nothing";
  anim->applyProperties(move);
  ASSERT_NE(newest(), nullptr);
  EXPECT_EQ(newest()->aID, 1);
  EXPECT_EQ(newest()->bt, 0) << "the first track starts without a blend";
  eAnimState* walking = newest();
  // Time 3 marks this state, so a restart of the same track would be visible as a changed time.
  walking->time = 3;
  anim->applyProperties(inner);
  EXPECT_EQ(newest(), walking) << "the playing track is not started again";
  EXPECT_EQ(walking->time, 3);
  anim->applyProperties(quiet);
  EXPECT_EQ(newest(), walking) << "an unbound state leaves the track playing";
  anim->applyProperties(run);
  EXPECT_EQ(newest()->aID, 2);
  EXPECT_EQ(anim->_currentTrack, 2);
}

// Properties give blendTime and the two ease values; a shift parameter overrides them in order: an
// eFloat gives the transition, a pair gives transition and ease-from, a triple gives all three.
// The table's expected eases match the value divided by 50 and held to 0..1: 25 gives 0.5, 75
// gives 1, -10 gives 0. A negative transition becomes 0.
TEST_F(AnimFixture, BlendValuesFromPropertiesAndShiftParameters) {
  const struct {
    float blendTime, easeFrom, easeTo;
    eRefCounter* parameter;
    float transition, expectedFrom, expectedTo;
  } cases[] = {
      {5, 25, 100, nullptr, 5, 0.5f, 1},
      {-3, -10, 50, nullptr, 0, 0, 1},
      {5, 25, 10, new eFloat(7), 7, 0.5f, 0.2f},
      {5, 25, 10, new eFloatPair(3, 50), 3, 1, 0.2f},
      {5, 25, 10, new eFloatTriple(2, 10, 75), 2, 0.2f, 1},
      {5, 25, 10, new eFloatTriple(-1, 0, 0), 0, 0, 0},
  };
  for (const auto& c : cases) {
    eRef<eRefCounter> hold = c.parameter;
    // restart clears the playing track and any pending parameter, so each case begins without a
    // blend.
    anim->restart();
    anim->_blendTime = c.blendTime;
    anim->_blendEaseFrom = c.easeFrom;
    anim->_blendEaseTo = c.easeTo;
    // The parameter is held as pending until the next track switch uses it.
    anim->shiftParam(nullptr, nullptr, c.parameter);
    anim->applyProperties(move);
    EXPECT_EQ(newest()->bt, 0) << "no blend without a playing track";
    anim->applyProperties(run);
    const float transition = c.transition;
    EXPECT_EQ(newest()->bt, transition) << c.blendTime;
    EXPECT_FLOAT_EQ(newest()->bef, c.expectedFrom) << c.blendTime;
    EXPECT_FLOAT_EQ(newest()->bet, c.expectedTo) << c.blendTime;
    EXPECT_EQ(anim->_pendingParam.get(), nullptr) << "a parameter serves one switch";
  }
}

TEST_F(AnimFixture, APendingParameterIsHeldUntilUsedAndDroppedByRestart) {
  anim->applyProperties(move);
  {
    // The inner scope drops the test's reference, so the blend of 7 below shows that Anim holds
    // its own.
    eRef<eFloat> released = new eFloat(7);
    anim->shiftParam(nullptr, nullptr, released);
  }
  anim->applyProperties(run);
  EXPECT_EQ(newest()->bt, 7);

  // restart drops the pending 9, so the switch falls back to _blendTime 1.
  anim->shiftParam(nullptr, nullptr, new eFloat(9));
  anim->restart();
  anim->_blendTime = 1;
  anim->applyProperties(move);
  anim->applyProperties(run);
  EXPECT_EQ(newest()->bt, 1);
}

TEST_F(AnimFixture, StartFrameRandomFrameAndLoopType) {
  // The start frame sets both the starting time and the blend start bs.
  anim->_startFrame = 2;
  anim->_loopType = LT_REPEAT;
  anim->applyProperties(run);
  EXPECT_EQ(newest()->time, 2);
  EXPECT_EQ(newest()->bs, 2) << "the blend starts at the start frame";
  EXPECT_EQ(newest()->LT, LT_REPEAT);
  EXPECT_EQ(eAnimState::defaultBlendStart, 0);

  anim->restart();
  anim->_useRandomFrame = true;
  // -1 is the DEFAULT loop type, which keeps the track's own mode; npc_walk is LT_REPEAT.
  anim->_loopType = -1;
  anim->applyProperties(move);
  // With a random frame, the checks bound the time from 0 up to, but not including, the track's
  // length of 10.
  EXPECT_GE(newest()->time, 0);
  EXPECT_LT(newest()->time, 10);
  EXPECT_EQ(newest()->LT, LT_REPEAT) << "DEFAULT keeps the track's own mode";
}

// The binding lives in the script's states: the actor that begins last binds
// them for every actor of the script. An index the actor's own tracks lack
// starts nothing.
TEST_F(AnimFixture, AnIndexBoundForAnotherActorBeyondTheTracksStartsNothing) {
  // extra has only "run", at index 0. Its begin rebinds the shared states: Run becomes 0, and Move
  // and Inner fail.
  eRef<Actor> extra = new Actor(eString("extra"), nullptr);
  extra->_script = root;
  extra->addTrack(new eTrack(eString("run"), 0, 10, LT_SINGLE));
  eRef<Anim> other = new Anim;
  {
    StreamCapture out(std::cout);
    const int32_t warnings = scriptWarningCount;
    other->begin(extra, root);
    EXPECT_EQ(scriptWarningCount, warnings + 2) << "Move and Inner name npc_walk";
    scriptWarningCount = warnings;
  }
  EXPECT_EQ(run->_animTrack, 0) << "bound again by the last actor to begin";
  anim->begin(hero, root);
  EXPECT_EQ(run->_animTrack, 2);
  setDebugKey('I', 1);
  other->applyProperties(run);
  setDebugKey('I', 0);
  EXPECT_EQ(extra->newestState(), nullptr);
  EXPECT_EQ(other->_currentTrack, -1);
}

TEST_F(AnimFixture, DebugKeyIDumpsThePlayerAroundASwitch) {
  anim->applyProperties(move);
  setDebugKey('I', 1);
  StreamCapture out(std::cout);
  anim->applyProperties(run);
  setDebugKey('I', 0);
  const std::string text = out.text();
  // The dump must begin with the new state's name and latency and show the player before and after
  // the switch.
  EXPECT_EQ(text.rfind("[run / latency: 0]\n BEFORE: Animate: ", 0), 0u) << text;
  EXPECT_NE(text.find(" AFTER: Animate: "), std::string::npos) << text;
}

TEST_F(AnimFixture, ASingleTrackFinishesOnceAndTheNextStartsByItsLatency) {
  // With single latency tracking on, the overrun past the track's end becomes the latency. The
  // time 10.5 on a track of length 10 gives 0.5.
  anim->_allowLatencyTrackingSingle = true;
  anim->applyProperties(run);
  // The finished message's tag below, 42, matches the whole part of this actor time 42.75.
  hero->_time = 42.75f;
  at(9.5f);
  EXPECT_FALSE(anim->status(eString("isFinished"), nullptr));
  at(10.5f);
  EXPECT_TRUE(anim->status(eString("isFinished"), nullptr));
  EXPECT_FLOAT_EQ(anim->_latency, 0.5f);
  EXPECT_EQ(ears->heard, "finished() ");
  EXPECT_EQ(ears->lastSender, anim.get());
  EXPECT_FLOAT_EQ(anim->_finishedMsg->_arg, 0.5f);
  EXPECT_EQ(anim->_finishedMsg->_tag, 42);
  // Later updates past the end keep _finished set but do not send the message again.
  at(10.5f);
  at(11);
  EXPECT_TRUE(anim->_finished);
  EXPECT_EQ(ears->heard, "finished() ") << "sent once";

  // Without tracking the latency stays 0; a NaN time is not finished.
  anim->_allowLatencyTrackingSingle = false;
  at(12);
  EXPECT_EQ(anim->_latency, 0);
  // A NaN time compares false against the end, so the track is not finished.
  at(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(anim->_finished);

  anim->_allowLatencyTrackingSingle = true;
  // An overrun of 0.25 is kept as latency, and the next track starts that far in.
  at(10.25f);
  anim->applyProperties(move);
  EXPECT_FLOAT_EQ(newest()->time, 0.25f) << "the next track starts by the overrun";
  EXPECT_FALSE(anim->_finished);
}

TEST_F(AnimFixture, ARepeatingTrackFinishesInEachUpdatePassingACycle) {
  // npc_walk repeats, so finished is set only in an update that passes a cycle end and is cleared
  // in the next update that does not. finishedN(n) holds once n cycles have passed, so after the
  // first, 1 holds and 2 does not.
  anim->applyProperties(move);
  at(5);
  at(10);
  EXPECT_TRUE(anim->_finished);
  EXPECT_FALSE(finishedN(2));
  EXPECT_TRUE(finishedN(1));
  at(12);
  EXPECT_FALSE(anim->_finished);
  at(20.5f);
  EXPECT_TRUE(anim->_finished);
  EXPECT_EQ(anim->_latency, 0) << "latency kept only with repeat tracking";
  EXPECT_TRUE(finishedN(2));
  EXPECT_FALSE(finishedN(3));
  EXPECT_EQ(ears->heard, "") << "no event unless asked for";

  // The finished message is sent for a looping track only with _sendFinishedInLooping. Latency is
  // kept only with _allowLatencyTrackingRepeat: 30.5 gives 0.5.
  anim->_sendFinishedInLooping = true;
  anim->_allowLatencyTrackingRepeat = true;
  at(25);
  at(30.5f);
  EXPECT_EQ(ears->heard, "finished() ");
  EXPECT_FLOAT_EQ(anim->_finishedMsg->_arg, 0.5f);
  EXPECT_FLOAT_EQ(anim->_latency, 0.5f);
  at(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(anim->_finished);
  EXPECT_EQ(anim->_cycleCount, 4);

  // Argument classes outside the interface answer false.
  eRef<eString2> text = new eString2(eString("1"));
  EXPECT_FALSE(anim->status(eString("isFinishedN"), text));
  EXPECT_FALSE(anim->status(eString("isFinishedN"), nullptr));
}

TEST_F(AnimFixture, PlayingBackwardsFinishesBelowZero) {
  anim->applyProperties(run);
  // At rate -1 the end is below 0, so finished is set once the time drops under zero. Latency
  // stays 0 because tracking is off.
  hero->setRate(-1, 0);
  at(1);
  EXPECT_FALSE(anim->_finished);
  at(-0.1f);
  at(-0.2f);
  EXPECT_TRUE(anim->_finished);
  EXPECT_EQ(anim->_latency, 0);
  EXPECT_EQ(ears->heard, "finished() ");
}

TEST_F(AnimFixture, PauseResumeAndRate) {
  hero->resumeAnimation();
  // pause and resume set the actor's _paused flag and answer 1.
  EXPECT_EQ(send("pause"), 1);
  EXPECT_TRUE(hero->_paused);
  EXPECT_EQ(send("resume"), 1);
  EXPECT_FALSE(hero->_paused);
  EXPECT_EQ(send("setRate", new eFloat(0.5f)), 1);
  EXPECT_EQ(hero->getRate(), 0.5f);
  // With a pair the second value is the glide time: (2, 0) applies the rate at once, while (4, 10)
  // only sets the target 4 and a duration of 10.
  EXPECT_EQ(send("setRate", new eFloatPair(2, 0)), 1);
  EXPECT_EQ(hero->getRate(), 2);
  EXPECT_EQ(send("setRate", new eFloatPair(4, 10)), 1);
  EXPECT_EQ(hero->_rateTo, 4);
  EXPECT_EQ(hero->_rateBlendDuration, 10) << "the second value is the glide time";
  // A missing argument or an unknown message answers -1 and leaves the rate target at 4.
  EXPECT_EQ(send("setRate"), -1) << "no argument";
  EXPECT_EQ(send("stop"), -1);
  EXPECT_EQ(hero->_rateTo, 4);
}

TEST_F(AnimFixtureDeathTest, AnotherRateArgumentOrStatusIsFatal) {
  // An argument class setRate does not know and an undeclared status both end the program.
  EXPECT_DEATH(send("setRate", new eString2(eString("fast"))), "Anim::setRate\\(\\): unknown msg type eString2\\.");
  EXPECT_DEATH(anim->status(eString("isPlaying"), nullptr), "Undefined status isPlaying");
}

TEST_F(AnimFixture, ArchivesKeepLatencyFinishedAndFromVersion64TheCycleCount) {
  eRef<Anim> saved = new Anim;
  saved->_latency = 0.25f;
  saved->_finished = true;
  saved->_cycleCount = 3;
  // Archives of version 64 and later keep the cycle count; version 63 reads back 1 for it, while
  // latency and finished survive every version.
  for (const int32_t version : {137, 64, 63}) {
    eArchive out;
    out.beginSave(version, false);
    eObject* object = saved.get();
    // serializeObject takes the address of an object pointer.
    out.serializeObject(&object);
    out.SaveClose();
    eRef<Anim> back = eKindCast<Anim>(eArchive::loadObject(eArchiveImage{out.data(), out.length()}, 43, 137));
    ASSERT_TRUE(back) << version;
    EXPECT_EQ(back->_latency, 0.25f) << version;
    EXPECT_TRUE(back->_finished) << version;
    EXPECT_EQ(back->_cycleCount, version >= 64 ? 3 : 1) << version;
  }
}

}  // namespace
