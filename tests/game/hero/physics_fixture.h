#pragma once
// The hero with a movement mode on the test level: the minimal mode (an
// unregistered ePhysics with the base motion, declared by hand in the root
// of the hero's script next to the history and a pad gadget), an optional
// walk as the animation's root motion, and readers of the hero's heading.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/Ctrl.h"
#include "core/math/AxisAngle.h"
#include "game/hero/History.h"
#include "game/hero/Physics.h"
#include "jix/Namespace.h"
#include "jix/State.h"
#include "tests/game/support/hero_world.h"

// The base motion and collision response, as every walking mode has them.
class PlainMode : public ePhysics {};

// Root motion of a steady walk: forward (-y in the hero's frame) by speed
// units per frame of the player's step.
class WalkRootMotion : public eCtrl<eSRP> {
 public:
  explicit WalkRootMotion(float speed) : _speed(speed) {}
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate* animate) const override {
    eSRP change = eSRP::identity();
    change.position = ePoint3(0, -_speed * (animate ? animate->_lastStep : 1), 0);
    return change;
  }
  float _speed;
};

class PhysicsWorldTest : public HeroWorldTest {
 protected:
  // The hero at p with the mode in its script's root; headingDegrees turns
  // it from facing -y (0) toward -x. lines go into the script as well.
  // modes: how many such modes the root declares (mode is the first).
  PlainMode* makeMover(const ePoint3& p = ePoint3(), float headingDegrees = 0, const std::string& lines = "",
                       int32_t modes = 1) {
    eRef<PlainMode> first;
    makeHero("  gadget ePadGadget pad\n" + lines, p, false, {}, [&](Namespace* script) {
      for (int32_t i = 0; i < modes; ++i) {
        eRef<PlainMode> made = new PlainMode;
        if (!first) first = made;
        GadgetDecl decl;
        decl.name = eString(i ? "mode2" : "mode");
        made->setName(decl.name);
        decl.type = &ePhysics::typeInfo;
        decl.shared = made.get();
        decl.slot = script->_gadgetSlots++;
        script->_gadgets.append(decl);
      }
    });
    mode = first.get();
    turnHero(headingDegrees);
    return mode;
  }
  void turnHero(float headingDegrees) {
    const eQuat q = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(headingDegrees)}.toQuat();
    hero->_local.rotation = hero->_world.rotation = q;
    hero->markBoundDirty();
  }
  void walk(float speed) { hero->setSRPCtrl(new WalkRootMotion(speed)); }
  // The direction the hero faces: its local -y in the world.
  ePoint3 facing() const { return hero->getLocal().rotation.rotate(ePoint3(0, -1, 0)); }
  // The heading of the facing in degrees: 0 along -y, 90 along -x.
  float heading() const {
    const ePoint3 f = facing();
    return float(std::atan2(-f.x, -f.y) * 180 / M_PI);
  }
  // One collision response from the hero's position by a displacement.
  void respond(const ePoint3& displacement) {
    mode->_oldSRP = mode->_newSRP = hero->getLocal();
    mode->_motion = displacement;
    mode->collisionResponse();
  }

  PlainMode* mode = nullptr;  // held by the script
};
