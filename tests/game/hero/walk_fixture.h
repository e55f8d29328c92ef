#pragma once
// The hero with the walking mode (or its speed-up variant) in its script's
// root, beside the history and a pad gadget, on the test level; with helpers
// that set the processed stick directly and run one motion step by hand.
#include <gtest/gtest.h>

#include <string>

#include "app/PadGadget.h"
#include "game/hero/Walking.h"
#include "tests/game/hero/physics_fixture.h"

class WalkWorldTest : public PhysicsWorldTest {
 protected:
  // The hero at p with the mode class named by type as "ctrl", turned as
  // makeMover turns it (180: facing +y); lines add props and gadgets.
  eWalkingPhysics* makeWalker(const ePoint3& p, float headingDegrees, const std::string& lines = "",
                              const char* type = "eWalkingPhysics") {
    makeHero("  gadget ePadGadget pad\n  gadget " + std::string(type) + " ctrl\n" + lines, p);
    walker = static_cast<eWalkingPhysics*>(hero->findGadget(&eWalkingPhysics::typeInfo));
    turnHero(headingDegrees);
    // As a level start would have found it: the yaws from the heading.
    walker->restart();
    return walker;
  }
  // The processed stick as the pad gadget gives it: length s along the
  // camera's forward, or to the right (x right, y back).
  void holdStick(float s, bool right = false) {
    ePadGadget* pad = walker->_padGadget.get();
    pad->_stickLength = s;
    pad->_stick = right ? ePoint3(s, 0, 0) : ePoint3(0, -s, 0);
  }
  // One motion step of dt frames from where the hero stands, without the
  // frame around it (no pad update, no collision).
  ePoint3 motionStep(float dt = 1) {
    walker->_deltaTime = dt;
    walker->_oldSRP = walker->_newSRP = hero->getLocal();
    walker->_ctrlSRP = eSRP::identity();
    return walker->computeMotion();
  }
  bool status(const char* name) { return walker->status(eString(name), nullptr); }

  eWalkingPhysics* walker = nullptr;  // held by the script
};
