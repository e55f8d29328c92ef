/*
 * Each frame, update adds the left stick (x, y) and the right stick's y (as z), times the
 * animation's last step, to _position and writes position and _rotation into the owner's local
 * transform. The turn messages rotate _rotation by an angle taken from the _frameTime stored by
 * the latest update, so a turn that arrives before the first update uses 0 and does not rotate.
 * begin records the start pose that restart returns to, while "setZero" goes to the origin
 * instead.
 */
#include "game/hero/SimpleWalk.h"

#include "anim/Animate.h"
#include "app/PadGadget.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(SimpleWalk, "SimpleWalk", 0x3ACEDEDF, &Gadget::typeInfo, plain, SimpleWalk::dispatcher)

int32_t SimpleWalk::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The names declared here are the same five that the code below handles.
    for (const char* name : {"xRot", "yRot", "zRot", "invert", "setZero"}) e->enumMessage(name, nullptr);
    return noHandler(object, message);
  }
  SimpleWalk* walk = static_cast<SimpleWalk*>(object);
  if (!walk) return noHandler(object, message);
  static const struct {
    const char* name;
    ePoint3 axis;
  } kTurns[] = {{"xRot", {1, 0, 0}}, {"yRot", {0, 1, 0}}, {"zRot", {0, 0, 1}}};
  // Each of "xRot", "yRot" and "zRot" turns about its own unit axis for one frame's step and
  // answers 1.
  for (const auto& t : kTurns)
    if (message->is(t.name)) {
      walk->turn(t.axis);
      return 1;
    }
  if (message->is("invert")) {
    // The sign of the step flips, so every later turn goes the other way. For example, at a frame
    // time of 0.5, a step of 1 gives 0.5 degrees and a step of -1 gives -0.5.
    walk->_turnStep = -walk->_turnStep;
    return 1;
  }
  if (message->is("setZero")) {
    // This clears to the origin and the identity rotation, not to the pose recorded in begin that
    // restart uses.
    walk->_position = ePoint3();
    walk->_rotation = eQuat::identity();
    return 1;
  }
  return noHandler(object, message);
}

void SimpleWalk::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Recorded for restart. The live pose starts from the actor's local transform.
  _startPosition = _position = actor->getLocal().position;
  _startRotation = _rotation = actor->getLocal().rotation;
  _padGadget = static_cast<ePadGadget*>(findGadgetInState(state, &ePadGadget::typeInfo));
  if (!_padGadget) error("no pad");
  if (!actor->getALBox()) error("no albox");
  // begin resets the turn direction, even if "invert" flipped it earlier.
  _turnStep = 1;
}

void SimpleWalk::update(eAnimate& player) {
  _frameTime = player._lastStep;
  const ePoint3 stick = _padGadget->getStick();
  // Example: a stick of (1, 0), a right-stick y of 0.5 and a frame time of 2 move the actor by (2,
  // 0, 1).
  _position += ePoint3(stick.x, stick.y, _padGadget->getRightStick().y) * _frameTime;
  _owner->_local.position = _position;
  _owner->_local.rotation = _rotation;
  // The local transform changed, so the actor's bounds have to be recomputed.
  _owner->markBoundDirty();
  eScene* scene = eScene::getCurrent();
  // This check runs each frame, after the pose has already been written.
  if (!_owner->findNodeByName(eString("CCylinder01")) || !scene || !findNode(scene, eString("+Msh01")))
    error("no valid nodes...");
}

void SimpleWalk::restart() {
  _position = _startPosition;
  _rotation = _startRotation;
}

void SimpleWalk::turn(const ePoint3& axis) {
  // The angle is _frameTime times _turnStep, in degrees.
  const eQuat step = eAxisAngle{axis, binaryAngleOfDegrees(_frameTime * _turnStep)}.toQuat();
  // The step first, in the actor's own frame, then its rotation.
  _rotation.setProduct(step, _rotation);
  _rotation.normalize();
}
