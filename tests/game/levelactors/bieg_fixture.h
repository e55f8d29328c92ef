#pragma once
// Shared by the running-race and baseball tests: the race setting (overlay,
// solid font, frame pictures, the circle "course.path" under "course") with
// the power bar's pictures and the middle baseball frame, the interface
// actor bars look for, the best-time label's tag, and persistent float 2
// put back afterwards. Runners are actors under "course" walking its circle
// by their speed alone (no root motion, no gravity).
#include <gtest/gtest.h>

#include <string>

#include "core/Lang.h"
#include "core/lang/Ref.h"
#include "core/lang/Values.h"
#include "game/levelactors/Baseball.h"
#include "game/levelactors/BaseballBieg.h"
#include "game/levelactors/BonusBieg.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/bmpio.h"
#include "tests/game/levelactors/race_fixture.h"
#include "zib2/game/LevelList.h"

// The baseball frame's picture as a bitmap word and as read back.
constexpr uint32_t kBaseballFrameColour = 0xFF3070A0u, kBaseballFrameShown = 0xA07030u;

class BiegTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    const std::string file = englishLanguageFile(
        {{"race_lap", "LAP"}, {"race_place", "PLACE"}, {"race_best_time", "BEST"}, {"arena_baseball", "PITCH"}});
    theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
    for (const char* picture : {"energy.tga", "powerBarRamka.tga", "beczka.tga"})
      tgaSave((folders.root() + "misc/powerbars/" + picture).c_str(), solid(0));
    tgaSave((folders.root() + "misc/powerbars/ramka_srodkowa.tga").c_str(), solid(kBaseballFrameColour));
    new Actor(eString("UserInterfaceGadget"), scene);
    savedBest = theGame.getPersistentFloat(2);
    theGame.setPersistentFloat(2, 0);
    scene->_lastStep = 1;
  }
  void TearDown() override {
    RaceTest::TearDown();
    theGame.setPersistentFloat(2, savedBest);
  }
  // An actor under "course" running the script, begun and in its default state.
  Actor* runActor(const char* name, const std::string& script) {
    Actor* actor = new Actor(eString(name), course);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
    actor->reset(nullptr);
    return actor;
  }
  // A computer runner at parameter t of the circle with laps behind it.
  eSplineWalk* rival(const char* name, float t, int32_t laps = 0) {
    Actor* actor = runActor(name,
                            "?actor Rival {\n  gadget eSplineWalk walk\n  prop walk.speed = 0 prop walk.useGravity = "
                            "false prop walk.useDummy = false\n  default state Run { }\n}\n");
    eSplineWalk* walk = static_cast<eSplineWalk*>(actor->findGadget(&eSplineWalk::typeInfo));
    placeRunner(walk, t, laps);
    return walk;
  }
  // A walker moved to t with its laps; its actor placed there.
  void placeRunner(eSplineWalk* walk, float t, int32_t laps = 0) {
    walk->restart();
    // Each lap: across the start from just before it.
    walk->_speed.set(walk->_spline->_splines[0]->_length * 0.05f);
    for (int32_t k = 0; k < laps; ++k) {
      walk->_parameter = 0.99f;
      tick(walk);
    }
    walk->_speed.set(0);
    walk->_parameter = t;
    tick(walk, 0);
  }
  // The player's race runner; lines go into its script. "runFinished" is
  // counted in the Float "finished". It stands still unless the lines set
  // its speed.
  // Gadgets the race finds at its begin go into before.
  eBonusBieg* racer(const std::string& lines = "", const char* name = "runner", const std::string& before = "") {
    Actor* actor = runActor(name,
                            "?actor Racer {\n" + before + "\n  gadget eBonusBieg run gadget Float finished\n" +
                                std::string(lines.find("run.speed") == std::string::npos ? "  prop run.speed = 0\n" : "") +
                                "  prop run.useGravity = false prop run.useDummy = false\n" + lines + "\n  when me.runFinished() finished.inc\n  default state Race { }\n}\n");
    return static_cast<eBonusBieg*>(actor->findGadget(&eBonusBieg::typeInfo));
  }
  using RaceTest::tell;
  static int32_t tell(Gadget* gadget, const char* name, float x) {
    eRefMsg m(eString(name), new eFloat(x));
    return gadget->handleMessage(&m);
  }
  static int32_t tell(Gadget* gadget, const char* name) {
    eMsg m{eString(name)};
    return gadget->handleMessage(&m);
  }
  static bool holds(Gadget* gadget, const char* name, float x) {
    eRef<eFloat> a = new eFloat(x);
    return gadget->status(eString(name), a);
  }

  float savedBest = 0;
};
