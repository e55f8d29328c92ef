#pragma once
// The hero with the jump mode ("ctrl") in its script's root, beside the
// history, a pad gadget and its gravity ("gravity": g 1, v0 -10 unless the
// lines give others), on the test level; with readers of the frame-by-frame
// heights and a stick held through the scripted pad.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PadGadget.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/ExtraAlbox.h"
#include "game/hero/History.h"
#include "game/hero/Jump.h"
#include "tests/game/hero/physics_fixture.h"

class JumpWorldTest : public PhysicsWorldTest {
 protected:
  // Clear ground: no strip, step, wall or carrier within 300.
  static inline const ePoint3 kOpenFloor{1500, 500, 0};

  // The hero at p with the mode class named by type and its gravity (g,
  // v0); lines add props and gadgets before the mode (which finds its
  // companions when it begins).
  eJumpPhysics* makeJumper(const ePoint3& p, const std::string& lines = "", const char* type = "eJumpPhysics",
                           float v0 = -10, float g = 1) {
    makeHero("  gadget ePadGadget pad\n  gadget eGravity gravity\n  prop gravity.gravity = " + std::to_string(g) +
                 "\n  prop gravity.initialVelocity = " + std::to_string(v0) + "\n" + lines + "  gadget " +
                 std::string(type) + " ctrl\n",
             p);
    jump = static_cast<eJumpPhysics*>(hero->findGadget(&eJumpPhysics::typeInfo));
    gravity = static_cast<eGravity*>(hero->findGadget(&eGravity::typeInfo));
    return jump;
  }
  // The stick held from frame 1 on (x right, y forward).
  void holdJumpStick(float x, float y) {
    // One set of input devices at a time: the old pad closes them first.
    _stick.reset();
    _stick = std::make_unique<ScriptedPad>(std::vector<ScriptedPad::Row>{{1, x, y, 0, 0, 0}});
    pad = _stick.get();
  }
  // The hero's positions after each of frames more frames.
  std::vector<ePoint3> fly(int32_t frames) {
    std::vector<ePoint3> out;
    step(frames, [&](int32_t) { out.push_back(hero->getLocal().position); });
    return out;
  }
  bool jumpStatus(const char* name, float value) {
    eRef<eFloat> argument = new eFloat(value);
    return jump->status(eString(name), argument.get());
  }

  eJumpPhysics* jump = nullptr;  // held by the script
  eGravity* gravity = nullptr;

 private:
  std::unique_ptr<ScriptedPad> _stick;
};
