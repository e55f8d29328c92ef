// The race countdown: its timeline of words, voices and the "go" event, a
// restart by a second "start", long frames, the words' place and fade, and
// a scene without an overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundDevice.h"
#include "core/lang/Ref.h"
#include "game/levelactors/ReadySteadyGo.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/Node.h"
#include "tests/game/levelactors/race_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

class CountdownTest : public RaceTest {
 protected:
  // The countdown of an actor "starter" under the scene, counting "go" in
  // the Float "gos".
  eReadySteadyGo* countdown() {
    Actor* actor = new Actor(eString("starter"), scene);
    eRef<eRefCounter> compiled = compileScript(
        "?actor Starter {\n  gadget eReadySteadyGo rsg gadget Float gos\n  when me.go() gos.inc\n"
        "  default state Idle { }\n}\n");
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    begun.push_back(actor);
    actor->reset(nullptr);
    return static_cast<eReadySteadyGo*>(actor->findGadget(&eReadySteadyGo::typeInfo));
  }
  static eSample* voice(const char* name) {
    return eAudio::getSample((std::string("voices_en/firefly/") + name).c_str());
  }
  // What happened in each update from 1 to n, as "update:what" entries:
  // "ready"/"steady"/"go.wav" for voices, "GO" for the event, "end" for the
  // countdown stopping.
  std::vector<std::string> run(eReadySteadyGo* rsg, int32_t n, float dt = 1, int32_t startAgainAt = 0) {
    std::vector<std::string> seen;
    const std::pair<eSample*, const char*> names[] = {
        {voice("ready.wav"), "ready"}, {voice("steady.wav"), "steady"}, {voice("go.wav"), "go.wav"}};
    for (int32_t update = 1; update <= n; ++update) {
      if (update == startAgainAt) tell(rsg->_owner, "start");
      const size_t heard = voices->played.size();
      const float gos = counted(rsg, "gos");
      const bool wasRunning = rsg->running();
      tick(rsg, dt);
      for (size_t k = heard; k < voices->played.size(); ++k)
        for (const auto& [sample, name] : names)
          if (voices->played[k] == sample) seen.push_back(std::to_string(update) + ":" + name);
      if (counted(rsg, "gos") != gos) seen.push_back(std::to_string(update) + ":GO");
      if (wasRunning && !rsg->running()) seen.push_back(std::to_string(update) + ":end");
    }
    return seen;
  }
};

using CountdownSeen = std::vector<std::string>;

TEST_F(CountdownTest, WordsComeTwentyFiveTicksApartAndGoFollowsTheThird) {
  eReadySteadyGo* rsg = countdown();
  ASSERT_NE(nullptr, voice("ready.wav"));
  EXPECT_EQ(CountdownSeen{}, run(rsg, 5)) << "idle until started";
  EXPECT_EQ(1, tell(rsg->_owner, "start"));
  EXPECT_EQ(CountdownSeen({"1:ready", "25:steady", "50:go.wav", "61:GO", "81:end"}), run(rsg, 100));
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(rsg->field(i)->_flags & NF_ENABLED) << i;
  // A second "start" during a countdown begins it again, voices and all.
  tell(rsg->_owner, "start");
  EXPECT_EQ(CountdownSeen({"1:ready", "25:steady", "40:ready", "64:steady", "89:go.wav", "100:GO", "120:end"}),
            run(rsg, 130, 1, 40));
}

TEST_F(CountdownTest, ALongFrameStartsTwoVoicesAtOnce) {
  eReadySteadyGo* rsg = countdown();
  tell(rsg->_owner, "start");
  EXPECT_EQ(CountdownSeen({"1:ready", "1:steady", "2:go.wav", "3:GO", "4:end"}), run(rsg, 6, 30));
}

TEST_F(CountdownTest, EachWordGrowsAboutTheCentreAndFades) {
  eReadySteadyGo* rsg = countdown();
  // Inserted first under the overlay, one by one: the last made is first.
  for (int32_t i = 0; i < 3; ++i) {
    eTextField* field = rsg->field(i);
    EXPECT_EQ(overlay->_children[2 - i], field);
    EXPECT_STREQ("eReadySteadyGoTextfield", field->getName().c_str());
    EXPECT_EQ(15, field->capacity());
    EXPECT_EQ(0, field->glyphCount());
    EXPECT_FALSE(field->_flags & NF_ENABLED);
  }
  tell(rsg->_owner, "start");
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(rsg->field(i)->_flags & NF_ENABLED);
  // "READY" is 100 wide at scale 1, "STEADY" 120.
  const struct {
    int32_t updates;
    int32_t word;
    const char* text;
    float width, t, alpha;
  } steps[] = {{1, 0, "READY", 100, 1, 1}, {10, 0, "READY", 100, 10, 0.8f},
               {30, 0, "READY", 100, 30, 0},  {35, 1, "STEADY", 120, 10, 0.8f}};
  int32_t done = 0;
  for (const auto& s : steps) {
    for (; done < s.updates; ++done) tick(rsg);
    const float scale = 0.2f * s.t;
    EXPECT_TRUE(shows(rsg->field(s.word), s.text, 320 - s.width * scale / 2, 200 - 24 * scale, scale)) << s.updates;
    EXPECT_NEAR(s.alpha, alphaOf(rsg->field(s.word)), 1e-6f) << s.updates;
  }
  EXPECT_EQ(0, rsg->field(2)->glyphCount()) << "the third word has not begun";
  // The first word keeps growing while invisible.
  tick(rsg);
  const float grown = 0.2f * 36;
  EXPECT_TRUE(shows(rsg->field(0), "READY", 320 - 100 * grown / 2, 200 - 24 * grown, grown));
  EXPECT_EQ(0, alphaOf(rsg->field(0)));
  rsg->restart();
  EXPECT_FALSE(rsg->running());
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(rsg->field(i)->_flags & (NF_ENABLED | NF_INIT_ENABLED));
  EXPECT_EQ(CountdownSeen{}, run(rsg, 30)) << "stopped";
}

TEST_F(CountdownTest, WithoutAnOverlayOnlyTheWordsAreMissing) {
  overlay->detachFromParent();
  StreamCapture out(std::cout);
  eReadySteadyGo* rsg = countdown();
  tell(rsg->_owner, "start");
  EXPECT_EQ(CountdownSeen({"1:ready", "25:steady", "50:go.wav", "61:GO", "81:end"}), run(rsg, 90));
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(nullptr, rsg->field(i));
  const std::string said = out.text();
  const std::string warning = "No 2D overlay in the scene: the countdown shows no words";
  EXPECT_NE(std::string::npos, said.find(warning)) << said;
  EXPECT_EQ(said.find(warning), said.rfind(warning)) << "once";
}

TEST_F(CountdownTest, AnEmitterGoneWithItsSceneIsNotCalled) {
  eReadySteadyGo* rsg = countdown();
  tell(rsg->_owner, "start");
  EXPECT_EQ(CountdownSeen({"1:ready"}), run(rsg, 5));
  // The scene drops its ambient emitter while the countdown runs.
  voices->detachFromParent();
  voices = nullptr;
  for (int32_t i = 0; i < 30; ++i) tick(rsg);
  EXPECT_TRUE(shows(rsg->field(1), "STEADY", 320 - 120, 200 - 24 * 2, 2)) << "the words go on";
}

TEST_F(CountdownTest, TheCountdownAnswersNoStatus) {
  EXPECT_DEATH(
      {
        prepareToDie();
        countdown()->status(eString("isReady"), nullptr);
      },
      escaped("Undefined status isReady"));
}

}  // namespace
