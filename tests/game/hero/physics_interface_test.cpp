// What every movement mode shares beyond the motion: attach and the one
// hull, restart, the script interface, stand-on messages and the debug aids.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "collision/HullShapes.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/game/hero/physics_fixture.h"
#include "tests/support/death_output.h"
#include "tests/game/hero/app_camera_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using ModeTest = PhysicsWorldTest;
using ModeDeathTest = PhysicsWorldTest;

// Counts the hull nodes under a node.
int32_t hullCount(eNode* node) {
  // The node counts itself when it is a hull, and a group adds the counts of all its children
  // recursively, so a hero with one hull anywhere below it gives 1.
  int32_t n = node->isKindOf(&eHShape::typeInfo) ? 1 : 0;
  if (eGroup* g = eKindCast<eGroup>(node))
    for (eNode* child : g->_children) n += hullCount(child);
  return n;
}

// The fourth argument of makeMover gives two modes here; the second is the last gadget added. Both
// must share the single hull, the history and the pad gadget that attach created.
TEST_F(ModeTest, AttachBuildsOneHullForAllModesAndBindsTheQuery) {
  makeMover(ePoint3(700, 700, 0), 0, "", 2);
  PlainMode* second = static_cast<PlainMode*>(hero->gadgetAt(hero->_gadgets.count - 1));
  ASSERT_NE(mode, second);
  EXPECT_EQ(1, hullCount(hero));
  eHShape* hull = static_cast<eHShape*>(hero->findNodeByType(&eHShape::typeInfo));
  // The hull's figures: 115 high in all, its lower section's base 15 up and section 1's upper
  // radius 30.
  EXPECT_EQ(115, hull->getTotalHeight());
  EXPECT_EQ(15, hull->getSectionBase(ePoint3(), 0).z);
  EXPECT_EQ(30, hull->getSectionUpperRadius(1));
  EXPECT_EQ(hull, mode->_tia._hull);
  EXPECT_EQ(hull, second->_tia._hull);
  EXPECT_EQ(history(), mode->_history.get());
  EXPECT_EQ(mode->_padGadget.get(), second->_padGadget.get());
  EXPECT_EQ(0u, hero->_flags & NF_CTRL_APPLIED) << "the root motion is the frame's";
  EXPECT_EQ(0, mode->_tia._waterBandBottom);
  EXPECT_EQ(110, mode->_tia._waterBandTop);
  EXPECT_EQ(1, mode->_animRate);
  // The hull's middle grows with the neck only; under giraffe water the
  // history hears of it.
  mode->updateHull(300, true);
  // The height passed in does not change the total height of 115.
  EXPECT_EQ(115, hull->getTotalHeight());
  EXPECT_TRUE(history()->_flags & HF_UNDER_GIRAFFE_WATER);
}

// Each block leaves out one more companion than the last test needed: first an actor with no
// ALBox, then an ALBox but a state with no history, then a full hero without a pad gadget. Each
// block must die with its own message.
TEST_F(ModeDeathTest, AttachWithoutItsCompanionsIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        Actor* bare = new Actor(eString("bare"), scene);
        eRef<PlainMode> m = new PlainMode;
        m->begin(bare, nullptr);
      },
      escaped("Need ALBox in actor..."));
  EXPECT_DEATH(
      {
        prepareToDie();
        Actor* boxed = new Actor(eString("boxed"), scene);
        new eALBox(boxed, eBox3{ePoint3(-1, -1, -1), ePoint3(1, 1, 1)});
        eRef<State> empty = new State(eString("empty"), nullptr);
        eRef<PlainMode> m = new PlainMode;
        m->begin(boxed, empty);
      },
      escaped("Need eHistory..."));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero();
        eRef<PlainMode> m = new PlainMode;
        m->begin(hero, hero->_script);
      },
      escaped("Need ePadGadget..."));
}

// Ground 199 below is reached and the hero is seated on it. At 200 the trace finds nothing, so the
// hero stays put and the trace point is the floor's under the frame's start. Over the void the
// trace point is the hero's own position.
TEST_F(ModeTest, RestartSeatsTheHeroOnGroundLessThan200Below) {
  makeMover(ePoint3(700, 700, 0));
  const struct {
    ePoint3 at;
    float z;
    ePoint3 tracePoint;
  } cases[] = {
      {{700, 700, 199}, 0, {700, 700, 0}},
      {{700, 700, 200}, 200, {700, 700, 0}},
      {{2500, 700, 50}, 50, {2500, 700, 50}},  // over the void
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.z);
    placeHero(c.at);
    // Values other than the defaults, so that the reset of the wall flag, the time step and the
    // rate by restart can be seen.
    mode->_moveOnTheWall = true;
    mode->_animRate = 3;
    mode->restart();
    EXPECT_EQ(c.z, hero->getLocal().position.z);
    EXPECT_EQ(c.tracePoint, history()->getTracePoint());
    EXPECT_EQ(0.5f, mode->_deltaTime);
    EXPECT_FALSE(mode->_moveOnTheWall);
    EXPECT_EQ(1, mode->_animRate);
  }
  // Disabled by the script: no trace at all.
  placeHero(ePoint3(700, 700, 100));
  // The script's switch stops the trace, so the hero stays 100 up.
  history()->putOnTracePointEnabled = false;
  mode->restart();
  EXPECT_EQ(100, hero->getLocal().position.z);
}

// Records the declarations: kind letter and name.
class ModeDeclarations : public eEnumMsg {
 public:
  // Each declaration is written as a kind letter and its name. A message adds its argument type in
  // brackets when it has one, as in "M:setAnimRate(eFloat) ".
  void enumName(const char* n) override { text += std::string("N:") + n + " "; }
  void enumStatus(const char* n, const eTypeInfo*) override { text += std::string("S:") + n + " "; }
  void enumMessage(const char* n, const eTypeInfo* t) override {
    text.append("M:").append(n);
    if (t) text.append("(").append(t->name).append(")");
    text.append(" ");
  }
  std::string text;
};

TEST_F(ModeTest, TheScriptInterfaceOfEveryMode) {
  ModeDeclarations declarations;
  // With no object the dispatcher only lists the declarations and answers -1, as it does for
  // messages it does not handle.
  EXPECT_EQ(-1, ePhysics::typeInfo.dispatcher(nullptr, &declarations));
  EXPECT_EQ("N:env S:moveOnTheWall N:ctrl M:resetYaw M:discardRollPitch M:setAnimRate(eFloat) ", declarations.text);
  EXPECT_EQ(&eBasePhysics::typeInfo, ePhysics::typeInfo.parent);
  // Neither physics type has a factory that makes an instance.
  EXPECT_EQ(nullptr, ePhysics::typeInfo.factory());
  EXPECT_EQ(nullptr, eBasePhysics::typeInfo.factory());

  makeMover(ePoint3(700, 700, 0));
  // The rate comes as an eFloat in the message; a handled message answers 1.
  const eRef<eRefMsg> rate = new eRefMsg(eString("setAnimRate"), new eFloat(2.5f));
  EXPECT_EQ(1, mode->handleMessage(rate));
  EXPECT_EQ(2.5f, mode->_animRate);
  step();
  EXPECT_EQ(2.5f, hero->getRate()) << "applied at once every frame";
  const eRef<eMsg> other = new eMsg(eString("jump"));
  EXPECT_EQ(-1, mode->handleMessage(other));
  // Put on the ground under it, though no declaration names the message.
  hero->_local.position = ePoint3(700, 700, 150);
  const eRef<eMsg> put = new eMsg(eString("put_me_on_trace_point"));
  EXPECT_EQ(1, mode->handleMessage(put));
  EXPECT_EQ(ePoint3(700, 700, 0), hero->getLocal().position);
  // Roll and pitch go, the heading stays.
  const eQuat tilt = eAxisAngle{ePoint3(1, 0, 0), 3000}.toQuat();
  eQuat q;
  q.setProduct(tilt, eAxisAngle{ePoint3(0, 0, 1), 8192}.toQuat());
  hero->_local.rotation = hero->_world.rotation = q;
  const eRef<eMsg> discard = new eMsg(eString("discardRollPitch"));
  EXPECT_EQ(1, mode->handleMessage(discard));
  EXPECT_NEAR(45, heading(), 0.01f);
  EXPECT_TRUE(hero->getLocal().rotation.rotate(ePoint3(0, 0, 1)).nearlyEquals(ePoint3(0, 0, 1), 1e-6f));
}

// An actor that notes the messages it gets in a log shared with others.
class DeckActor : public Actor {
 public:
  // The frame is read through the pointer when a message arrives, so each entry shows the frame of
  // delivery. The entry reads "message>actor@frame", with " v" and the value cut to an int for a
  // float message. The message then goes on to Actor as usual.
  DeckActor(const char* name, eGroup* parent, std::vector<std::string>* log, const int32_t* frame)
      : Actor(eString(name), parent), _log(log), _frame(frame) {}
  int32_t handleMessage(eMsg* m) override {
    const eFloatMsg* f = eKindCast<eFloatMsg>(m);
    _log->push_back(std::string(m->getName().c_str()) + ">" + getName().c_str() + "@" + std::to_string(*_frame) +
                    (f ? " v" + std::to_string(int(f->_arg)) : ""));
    return Actor::handleMessage(m);
  }
  std::vector<std::string>* _log;
  const int32_t* _frame;
};

TEST_F(ModeTest, SteppingBetweenCarriersTellsThemOneFrameLate) {
  std::vector<std::string> log;
  DeckActor* a = new DeckActor("raftA", level->root, &log, &frame);
  DeckActor* b = new DeckActor("raftB", level->root, &log, &frame);
  level->addBlock("deckA", ePoint3(900, 900, 0), ePoint3(1100, 1100, 5), 0, a);
  level->addBlock("deckB", ePoint3(1100, 900, 0), ePoint3(1300, 1100, 5), 0, b);
  makeMover(ePoint3(1000, 1000, 5));
  // Frame 1 finds the deck and frame 2 sends stepped_onto, so every change shows up at the second
  // frame after a placement.
  step(2);
  EXPECT_EQ(std::vector<std::string>({"tovik_stepped_onto>raftA@2 v0"}), log);
  log.clear();
  placeHero(ePoint3(1200, 1000, 5));
  step(2);
  // Leaving raftA and reaching raftB fall in the same frame, with the message to the old deck
  // first.
  EXPECT_EQ(std::vector<std::string>({"tovik_stepped_out>raftA@4 v0", "tovik_stepped_onto>raftB@4 v0"}), log);
  log.clear();
  placeHero(ePoint3(1400, 1000, 0));
  step(2);
  EXPECT_EQ(std::vector<std::string>({"tovik_stepped_out>raftB@6 v0"}), log) << "plain ground is no actor";
}

TEST_F(ModeTest, TheTeleportAtTheEndOfInputReturnsAndSwitchesItselfOff) {
  makeMover(ePoint3(700, 700, 0));
  // Standard input is swapped for /dev/null, so the teleport reads at once the end of input. The
  // saved descriptor puts the real input back before the checks.
  const int saved = dup(0);
  const int nothing = open("/dev/null", O_RDONLY);
  dup2(nothing, 0);
  close(nothing);
  // One press of '1' asks for the teleport this frame.
  setDebugKeyCount('1', 1);
  step();
  dup2(saved, 0);
  close(saved);
  EXPECT_FALSE(isDebugKeyOn('1'));
  EXPECT_EQ(ePoint3(700, 700, 0), hero->getLocal().position);
}

// Blank lines are skipped, and the first line that is not empty must hold three comma-separated
// numbers. A bad line prints the retry text and fails. Input of only blanks, or none, fails
// silently. Input that is not a terminal fails without reading a byte.
TEST_F(ModeTest, TheTeleportReadsTheFirstLineThatIsNotEmpty) {
  const struct {
    const char* input;
    bool terminal, read;
    ePoint3 p;
    const char* printed;
  } cases[] = {
      {"\n  \n1.5,2,-3\n4,5,6\n", true, true, {1.5f, 2, -3}, ""},
      {"\nabc\n1,2,3\n", true, false, {}, "invalid format. try again.\n"},
      {"1,2\n", true, false, {}, "invalid format. try again.\n"},
      {"\n\n", true, false, {}, ""},
      {"", true, false, {}, ""},
      {"1,2,3\n", false, false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string text = c.input;
    // The buffer spans the string's terminating null too.
    FILE* in = fmemopen(text.data(), text.size() + 1, "r");
    ePoint3 p;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.read, readTeleportPosition(in, c.terminal, p));
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
    if (c.read) {
      EXPECT_EQ(c.p, p);
    }
    if (!c.terminal) {
      // ftell 0 shows the stream was left untouched.
      EXPECT_EQ(0, ftell(in)) << "nothing read";
    }
    fclose(in);
  }
}

TEST_F(ModeTest, PageSixOfTheDebugGraphsPlotsTheFrame) {
  makeMover(ePoint3(700, 700, 0), 90);
  walk(10);
  resetProfiler();
  // A count of 19 (6 + 13) plots page six, while a count of 5 below plots nothing and names no
  // series.
  setDebugKeyCount('\\', 6 + 13);
  step();
  // Probe 0 is vel.z / 5 + 50, so 50 while the hero walks on flat floor. Probe 3 is the parent's
  // motion, 0 on the still floor.
  EXPECT_NEAR(50, profilerProbes[0], 1e-4f);
  EXPECT_NEAR(2, profilerProbes[1], 1e-4f);
  EXPECT_NEAR(7, profilerProbes[2], 1e-4f);
  EXPECT_EQ(0, profilerProbes[3]);
  EXPECT_STREQ("vel.z/(5.0f) + 50.0f", profilerSeries[0].name);
  EXPECT_STREQ("_history->getParentMotion().length()/1.0f", profilerSeries[3].name);
  resetProfiler();
  setDebugKeyCount('\\', 5);
  step();
  EXPECT_EQ(0, profilerProbes[0]);
  EXPECT_EQ(nullptr, profilerSeries[0].name);
  // The stand-on log names a new ground.
  setDebugKeyCount('\\', 0);
  // One press of 'L' turns on the stand-on log. It prints once the hero stands on the rug added
  // under its new place, two frames on.
  setDebugKeyCount('L', 1);
  testing::internal::CaptureStdout();
  step();
  placeHero(ePoint3(1250, 1250, 0));
  level->addBlock("rug", ePoint3(1200, 1200, 0), ePoint3(1300, 1300, 2));
  step(2);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, text.find("stand on : rug pp 0x0 sound 0\n")) << text;
  resetProfiler();
}

using ModeCameraTest = WithApplicationCamera<PhysicsWorldTest>;

// The camera is put 100 from the hero on each side in turn, and resetYaw turns the hero to face
// away from it. From +y that is angle 0, from +x it is 16383, and from -y it is 32767. The yaw
// must reach the local and world rotations and both the old and new positions of the mode.
TEST_F(ModeCameraTest, ResetYawTurnsTheHeroAwayFromTheCamera) {
  makeMover(ePoint3(700, 700, 0), 30);
  eObserver* camera = app->getObserver();
  const struct {
    ePoint3 offset;
    int32_t angle;
  } cases[] = {{{0, 100, 0}, 0}, {{100, 0, 0}, 16383}, {{0, -100, 0}, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    camera->_world.position = hero->getWorld().position + c.offset;
    const eRef<eMsg> reset = new eMsg(eString("resetYaw"));
    EXPECT_EQ(1, mode->handleMessage(reset));
    const eQuat q = eAxisAngle{ePoint3(0, 0, 1), c.angle}.toQuat();
    EXPECT_EQ(q, hero->getLocal().rotation);
    EXPECT_EQ(q, hero->getWorld().rotation);
    EXPECT_EQ(q, mode->_newSRP.rotation);
    EXPECT_EQ(q, mode->_oldSRP.rotation);
  }
}

TEST_F(ModeCameraTest, ThePositionShowsOnEveryThirdPressOfX) {
  makeMover(ePoint3(700, 700, 0));
  const struct {
    uint8_t presses;
    bool shown;
  } cases[] = {{1, false}, {2, true}, {3, false}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.presses));
    // A fresh 320 by 240 window for each case, so the lit area shows only this frame's drawing.
    glwin::begin(320, 240);
    setDebugKeyCount('X', c.presses);
    step();
    const glwin::Bounds lit = glwin::litBounds();
    // Nothing lit leaves x0 past x1. The text shows for 2 and 5 presses but not for 1 or 3.
    EXPECT_EQ(c.shown, lit.x0 <= lit.x1);
    if (c.shown) {
      EXPECT_NEAR(100, lit.x0, 2) << "from the left edge";
      EXPECT_NEAR(140, lit.y0, 4) << "its baseline above the bottom edge";
    }
  }
}

}  // namespace
