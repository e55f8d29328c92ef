// The visual-effects seam: what the hero's registration records of it, and
// the boat driving its splash emitters and propeller through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Hooks.h"
#include "core/lang/TypedMsg.h"
#include "game/hero/EffectsSeam.h"
#include "scene/Pivot.h"
#include "tests/game/hero/boat_fixture.h"

namespace {

// The hook registry is read through checkHooks, which fills the missing and waiting lists. Only
// the waiting lines that name theEffectsHooks are kept, and they must be exactly these five, in
// this order.
TEST(EffectsSeamTest, TheSeamWaitsForTheEffectsSubsystem) {
  TArray<eString> missing, waiting;
  checkHooks(missing, waiting);
  std::vector<std::string> effects;
  for (const eString& w : waiting)
    if (std::string(w.c_str()).find("theEffectsHooks") != std::string::npos) effects.push_back(w.c_str());
  EXPECT_EQ(effects, (std::vector<std::string>{
                         "hook theEffectsHooks.setEmitterAlphaFactor waits for eParticleEmiter (subsystem 15)",
                         "hook theEffectsHooks.setEmitterSizeFactor waits for eParticleEmiter (subsystem 15)",
                         "hook theEffectsHooks.startEmit waits for eParticleEmiter (subsystem 15)",
                         "hook theEffectsHooks.finishEmit waits for eParticleEmiter (subsystem 15)",
                         "hook theEffectsHooks.setRibbonEnds waits for eMarks (subsystem 15)",
                     }));
  // While the hooks wait, the class the seam takes for emitters is eGroup's. That is why the
  // recording test below builds its splash emitters as plain eGroup nodes.
  EXPECT_EQ(&eGroup::typeInfo, particleEmitterClass()) << "until the emitters exist";
}

// The seam's calls as "call emitter[=value]@frame", while a test lives.
class EffectsRecordingTest : public BoatWorldTest {
 protected:
  // The whole hook table is saved before three of its entries are replaced, and TearDown copies it
  // back, so hooks replaced here do not leak into later tests. The recorder pointer is set before
  // any hook can fire.
  void SetUp() override {
    BoatWorldTest::SetUp();
    _saved = theEffectsHooks;
    recorder = this;
    // The lambdas capture nothing and reach the fixture only through the static recorder. Size
    // factor and ribbon ends keep their saved entries and are not recorded.
    theEffectsHooks.setEmitterAlphaFactor = [](eGroup* e, float f) { recorder->note("alpha", e, f); };
    theEffectsHooks.startEmit = [](eGroup* e) { recorder->note("start", e); };
    theEffectsHooks.finishEmit = [](eGroup* e) { recorder->note("finish", e); };
  }
  void TearDown() override {
    theEffectsHooks = _saved;
    recorder = nullptr;
    BoatWorldTest::TearDown();
  }
  // NAN means no value. A value goes through std::to_string and is cut to four characters, so 0.5
  // becomes "0.500000", then "0.50". The current frame follows the "@".
  void note(const char* call, eGroup* emitter, float value = NAN) {
    std::string line = std::string(call) + " " + emitter->getName().c_str();
    if (!std::isnan(value)) line += "=" + std::to_string(value).substr(0, 4);
    calls.push_back(line + "@" + std::to_string(frame));
  }
  // Joins the recorded calls with single spaces, with none leading.
  std::string callsText() const {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
    return out;
  }
  // The node travels inside an eRefMsg under the given message name, the way the boat receives its
  // emitters and propeller.
  static void sendNode(Gadget* to, const char* name, eRefCounter* node) {
    const eRef<eRefMsg> m = new eRefMsg(eString(name), node);
    to->handleMessage(m);
  }

  static inline EffectsRecordingTest* recorder = nullptr;
  std::vector<std::string> calls;

 private:
  eEffectsHooks _saved;
};

TEST_F(EffectsRecordingTest, TheBoatStartsItsSplashOnSwampFloorAndDimsItWithTheThrottle) {
  makeBoat();
  // SWAMP_FLOOR across the boat's course from y 610 to y 490: frames 3 to 5.
  level->addBlock("swamp", ePoint3(500, 490, -1), ePoint3(900, 610, 0.5f), eWhalePhysics::kSwampFloor);
  placeBoat(ePoint3(700, 700, 0));
  eGroup* left = new eGroup(eString("splashL"), level->root);
  eGroup* right = new eGroup(eString("splashR"), level->root);
  ePivot* propeller = new ePivot(eString("propeller"), level->root);
  sendNode(whale, "setEmiter01", left);
  sendNode(whale, "setEmiter02", right);
  sendNode(whale, "setPropeller", propeller);
  // Registering the emitters already sets both alphas to 0 at frame 0, before any step.
  EXPECT_EQ("alpha splashL=0.00@0 alpha splashR=0.00@0", callsText()) << "dark until the boat moves";
  calls.clear();
  step();
  EXPECT_EQ("alpha splashL=0.50@1 alpha splashR=0.50@1", callsText()) << "40 of 80";
  EXPECT_EQ(2.5f, propeller->getRate()) << "5 x the throttle";
  // The calls go on collecting from frame 2 through frame 7. Only the lines that do not start with
  // "alpha" are kept below, which leaves the start and finish calls.
  step(6);
  std::string onOff;
  for (const std::string& c : calls)
    if (c.rfind("alpha", 0) != 0) onOff += (onOff.empty() ? "" : " ") + c;
  EXPECT_EQ("start splashL@3 start splashR@3 finish splashL@6 finish splashR@6", onOff);

  // Only nodes of the emitter class are taken.
  sendNode(whale, "setEmiter01", new eNode(eString("notAnEmitter"), level->root));
  // A node that is not of the emitter class empties slot 0 instead of leaving splashL there. Slot
  // 1 keeps splashR.
  EXPECT_EQ(nullptr, whale->_emitters[0].get());
  EXPECT_EQ(right, whale->_emitters[1].get());
}

}  // namespace
