/*
 * Moves the hero sideways, forward and back relative to a facing that an eStrafeTarget gadget on
 * the same actor keeps. That facing is either the actor's initial rotation or is turned toward a
 * centre object at a capped rate. Both physics modes look the gadget up in begin, which must run
 * before their first computeMotion. Each frame they ask it for the rotation. eStrafePhysics turns
 * the stick into direction flags and a local step, slerps the hero toward the target's rotation
 * and rotates the step into the world. eStrafeJumpPhysics keeps the jump's motion and takes the
 * target's rotation outright.
 */
#include "game/hero/Strafe.h"

#include <cmath>

#include "app/PadGadget.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/EggTarget.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eStrafeTarget, "eStrafeTarget", 0x0BA2DFF2, &Gadget::typeInfo, plain, eStrafeTarget::dispatcher)
E_DEFINE_CLASS(eStrafePhysics, "eStrafePhysics", 0x0002DFF2, &ePhysics::typeInfo, plain, eStrafePhysics::dispatcher)
E_DEFINE_CLASS(eStrafeJumpPhysics, "eStrafeJumpPhysics", 0x00A2DFF2, &eJumpPhysics::typeInfo, plain,
               eJumpPhysics::dispatcher)

namespace {

constexpr float kStrafeRadiansToDegrees = 57.295776f;
constexpr float kStrafeTurn = 0.1f;  // of the way to the strafe facing a frame

// Yaw of a horizontal direction in degrees, 0..360, 0 facing -y.
float strafeYawOf(const ePoint3& d) { return std::atan2(d.x, d.y) * kStrafeRadiansToDegrees + 180; }

// Shared by both modes' begin; the result is null when the actor carries no such gadget, and
// callers test it for null every frame instead of failing.
eStrafeTarget* findStrafeTarget(Gadget* mode, Actor* actor) {
  eStrafeTarget* target = static_cast<eStrafeTarget*>(actor->findGadget(&eStrafeTarget::typeInfo));
  // The mode keeps the hero's rotation; the warning count ends the level.
  if (!target) mode->warning("no eStrafeTarget found.");
  return target;
}

}  // namespace

// Enumeration registers the "acquireRotation" message and two fields with their defaults. Other
// messages are handled by name, and anything unrecognised falls to noHandler.
int32_t eStrafeTarget::dispatcher(eObject* object, eMsg* message) {
  using T = eStrafeTarget;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("acquireRotation", nullptr);
    e->enumBoolField("constrain", eField<&T::constrain>(), true);
    e->enumFloatField("actorYawStep", eField<&T::actorYawStep>(), 90);
    return noHandler(object, message);
  }
  T* strafe = static_cast<T*>(object);
  if (!strafe) return noHandler(object, message);
  if (message->is("acquireRotation")) {
    // Without an owner the stored facing stays as it was, but the message still counts as handled.
    if (strafe->_owner) strafe->_facing = strafe->_owner->getWorld().rotation;
    return 1;
  }
  // eKindCast yields null for an object of another kind, which clears the centre, so
  // getStrafeRotation falls back to the stored facing.
  if (message->is("strafe_center")) strafe->_centre = eKindCast<eEggTarget>(refMsgObject(message));
  return noHandler(object, message);
}

eQuat eStrafeTarget::getStrafeRotation(float dt) {
  if (!_owner) return _facing;
  // The constrained facing is returned without being stored in _facing, so a later switch to
  // unconstrained turns from whatever facing was stored last.
  if (constrain) return _owner->getInitialSRP().rotation;
  eEggTarget* centre = _centre.get();
  // A target whose gadget ended has nothing to aim at.
  if (!centre || !centre->_owner) return _facing;
  const eSRP& world = _owner->getWorld();
  // a is the yaw of the hero's forward (0, -1, 0) and b the yaw from the hero to the centre, both
  // through the same helper, so its offset cancels in b - a.
  const float a = strafeYawOf(world.rotation.rotate(ePoint3(0, -1, 0)));
  const float b = strafeYawOf(centre->getPoint() - world.position);
  // Takes the shorter way round: a = 350 and b = 10 give d = -340, which wraps to 20.
  float d = b - a;
  if (d > 180)
    d -= 360;
  else if (d < -180)
    d += 360;
  // With actorYawStep 90 and dt 0.5 the limit is 45, so d = 20 passes unchanged while d = 60 is
  // cut to 45. A dt of 0 gives a limit of 0 and no turn.
  const float limit = actorYawStep * dt;
  d = clamp(d, -limit, limit);
  // Rebuilt as a pure yaw about z, so any pitch or roll of the world rotation is dropped. It is
  // stored for frames that have no centre.
  _facing = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(a + d)}.toQuat();
  return _facing;
}

// The enumeration branch falls through, so every message, including the enumeration, also reaches
// the base dispatcher.
int32_t eStrafePhysics::dispatcher(eObject* object, eMsg* message) {
  using S = eStrafePhysics;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumBoolField("useDummy", eField<&S::useDummy>(), true);
    e->enumFloatField("velocity", eField<&S::velocity>(), 15);
    e->enumFloatField("floatVelocity", eField<&S::floatVelocity>(), 2);
    e->enumStatus("moveForward", nullptr);
    e->enumStatus("moveBackward", nullptr);
    e->enumStatus("moveLeft", nullptr);
    e->enumStatus("moveRight", nullptr);
  }
  return eBasePhysics::dispatcher(object, message);
}

// _directions is cleared so the four statuses report nothing until the first computeMotion.
void eStrafePhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _target = findStrafeTarget(this, actor);
  _directions = 0;
}

// Each status is the matching bit of the flags from the last computeMotion.
bool eStrafePhysics::status(const eString& name, eObject* argument) {
  if (name.equalsText("moveForward")) return _directions & SD_FORWARD;
  if (name.equalsText("moveBackward")) return _directions & SD_BACKWARD;
  if (name.equalsText("moveLeft")) return _directions & SD_LEFT;
  if (name.equalsText("moveRight")) return _directions & SD_RIGHT;
  return ePhysics::status(name, argument);
}

ePoint3 eStrafePhysics::computeMotion() {
  // A frame without time moves nothing (the velocity divides by it).
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  const float dt = _deltaTime;
  const ePoint3 stick = _padGadget->getStick();  // y > 0: pulled back
  const float dz = _padGadget->getDeadZone();
  // Recomputed from scratch each frame, so an inactive stick leaves all flags clear.
  _directions = 0;
  if (_padGadget->isStickActive()) {
    // Stick (0.5, -0.6) with dead zone 0.2 sets SD_RIGHT and SD_FORWARD.
    if (stick.x > dz) _directions |= SD_RIGHT;
    if (stick.x < -dz) _directions |= SD_LEFT;
    if (stick.y < -dz) _directions |= SD_FORWARD;
    if (stick.y > dz) _directions |= SD_BACKWARD;
  }
  // Diagonal: the side wins and the forward share only drifts.
  float drift = 0;
  // In the example above, drift becomes -0.6 and only SD_RIGHT remains. The statuses then report a
  // pure side step, while the step below still uses both stick axes.
  if ((_directions & (SD_LEFT | SD_RIGHT)) && (_directions & (SD_FORWARD | SD_BACKWARD))) {
    drift = stick.y;
    _directions &= ~(SD_FORWARD | SD_BACKWARD);
  }

  // The hero's forward is -y, its right -x.
  ePoint3 m;
  if (useDummy) {
    m = _ctrlSRP.position * _oldSRP.scale;
  } else {
    // Only the stick's signs count, not its length or the dead zone. A diagonal (15, 15) has
    // length about 21.2 and is scaled down to about (10.6, 10.6).
    m.x = stick.x > 0 ? -velocity : stick.x < 0 ? velocity : 0;
    m.y = stick.y > 0 ? velocity : stick.y < 0 ? -velocity : 0;
    const float length = m.length();
    if (length > velocity) m *= velocity / length;
    m *= dt;
  }
  // Drift is zero unless the stick was diagonal; floatVelocity 2, drift -0.6 and dt 1 add -1.2,
  // which is forward.
  m.y += floatVelocity * drift * dt;

  eQuat rotation = _oldSRP.rotation;
  // Turns a tenth of the way to the target's rotation each frame. The renormalize keeps the
  // blended quaternion a unit rotation for the rotate below.
  if (_target) {
    rotation = eQuat::slerp(_oldSRP.rotation, _target->getStrafeRotation(dt), kStrafeTurn);
    rotation.normalize();
  }
  const ePoint3 world = rotation.rotate(m);
  _newSRP = eSRP{rotation, _oldSRP.position + world, _oldSRP.scale};
  // dt is above zero here because of the early return.
  _history->setVelocity(world / dt);
  return world;
}

void eStrafeJumpPhysics::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  _target = findStrafeTarget(this, actor);
}

ePoint3 eStrafeJumpPhysics::computeMotion() {
  const ePoint3 motion = eJumpPhysics::computeMotion();
  // The jump's rotation is replaced outright rather than blended, so the hero snaps to the strafe
  // facing during a jump.
  if (_target) _newSRP.rotation = _target->getStrafeRotation(_deltaTime);
  return motion;
}
