#pragma once
// Second points of interest: an actor the follow camera keeps in view beside
// the hero while the hero is between deadZone and maxRange away from it. A
// second target (eSecondCameraTarget) registers with the master camera
// ("set2ndTarget" to the application's observer) at every restart and starts
// inactive; scripts activate and passivate it; a dying one leaves the master
// cameras' second-target lists. Two variants, eOctopussy2ndTarget and
// eGT2ndTarget, aim beside the actor: the side of a circle around it, or the
// actor turned a quarter turn about the hero. Main thread only.
//
// The demo levels' hero (tools/GameMedia) carries the follow camera, looking
// level from behind it at its middle; the game media hold
// "shaking_camera_offset.ar" and "misc/camera.tga".
#include <cstdint>

#include "core/math/Point.h"
#include "jix/FloatValue.h"
#include "jix/Gadget.h"

class eSecondCameraTarget : public Gadget {
  E_DECLARE_CLASS(eSecondCameraTarget);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  eSecondCameraTarget() { yawStep.set(0.01f); }
  // Leaves every master camera's second-target list, which holds it without a count.
  ~eSecondCameraTarget() override;

  // Inactive, and "set2ndTarget" with this gadget to the application's observer.
  void restart() override;
  // The point to keep in view, seen from the hero's position from.
  virtual ePoint3 getSecondTargetPos(const ePoint3& from);

  bool _active = false;
  float deadZone = 256;
  FloatValue yawStep;
  float maxRange = 1024;
  // Stored for scripts; the camera does not read them.
  float lowerHeight = -128;
  float upperHeight = 128;
  bool useCollision = true;

 protected:
  ePoint3 actorPosition() const;
};

class eOctopussy2ndTarget : public eSecondCameraTarget {
  E_DECLARE_CLASS(eOctopussy2ndTarget);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Along the line from the hero that touches the circle of radius around
  // the actor; within 1 unit of the actor (reported) the actor itself.
  ePoint3 getSecondTargetPos(const ePoint3& from) override;

  float radius = 1024;
};

class eGT2ndTarget : public eSecondCameraTarget {
  E_DECLARE_CLASS(eGT2ndTarget);

 public:
  // The actor turned a quarter turn about the hero.
  ePoint3 getSecondTargetPos(const ePoint3& from) override;
};
