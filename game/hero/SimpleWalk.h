#pragma once
// Free flight for debugging (SimpleWalk): moves its actor straight by the pad,
// the left stick across the ground (x and y) and the right stick's vertical
// axis up and down (z), with messages that turn it about its own axes ("xRot"
// ... "setZero"). No collision stops it: the collision query between the
// actor's "CCylinder01" and the scene's "+Msh01", whose result nothing read, is
// left out. Fatal "no pad", "no albox", and "no valid nodes..." each frame
// without those two nodes. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class ePadGadget;

class SimpleWalk : public Gadget {
  E_DECLARE_CLASS(SimpleWalk);

 public:
  // "xRot", "yRot", "zRot", "invert", "setZero".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Needs the actor's pad gadget ("no pad") and collision box ("no albox").
  void begin(Actor* actor, State* state) override;
  // Also needs the actor's node "CCylinder01" and the level's "+Msh01" (a
  // flight set up for collision checks), fatal "no valid nodes..." without.
  void update(eAnimate& player) override;
  void restart() override;

  // Turns about the actor's own axis by one turn step per frame.
  void turn(const ePoint3& axis);

  eQuat _startRotation = eQuat::identity();
  ePoint3 _startPosition;
  eQuat _rotation = eQuat::identity();
  ePoint3 _position;
  eRef<ePadGadget> _padGadget;
  float _frameTime = 0;
  float _turnStep = 1;  // degrees a frame
};
