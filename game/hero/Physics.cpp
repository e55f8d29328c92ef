/*
 * Runs the hero's movement frame for every movement mode. eBasePhysics::update carries a pose
 * through fixed steps. It starts from the actor's local transform in _oldSRP/_newSRP, then applies
 * the debug teleport, follows the ground stood on, asks the mode's computeMotion for the frame's
 * displacement, and lets the mode's collisionResponse correct it. It then writes _newSRP back to
 * the actor. begin must run first: it fetches the history and pad gadget that every later step
 * reads, builds the shared hull and binds _tia. ePhysics supplies the basic motion: a turn toward
 * the stick, then the animation's root motion.
 */
#include "game/hero/Physics.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "anim/Ctrl.h"
#include "anim/LookAtCtrl.h"
#include "app/Application.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "collision/HullShapes.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/camera/CameraTarget.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "render/DebugDraw.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eBasePhysics, "eBasePhysics", 0x0002DF00, &Gadget::typeInfo, abstract, eBasePhysics::dispatcher)
E_DEFINE_CLASS(ePhysics, "ePhysics", 0x0002DF01, &eBasePhysics::typeInfo, abstract, eBasePhysics::dispatcher)

namespace {

// The debug-graph page of the hero frame ('\' presses modulo 13).
constexpr int32_t kFramePage = 6;
// The '\' count cycles through this many pages; this file draws only page kFramePage.
constexpr int32_t kPhysicsGraphPages = 13;

// The rotation about +z by a binary angle.
eQuat physicsYawQuat(int32_t angle) { return eAxisAngle{ePoint3(0, 0, 1), angle}.toQuat(); }

// The heading of (1, 1, 1) turned by q, as a binary angle: a carrier's yaw,
// blind to its roll and pitch.
int32_t carrierYaw(const eQuat& q) {
  // Example: the identity gives v = (1,1,1) and atan2(1,1) = π/4, a constant offset. trackStandOn
  // uses only the difference of two such values, so the offset cancels.
  const ePoint3 v = q.rotate(ePoint3(1, 1, 1));
  return binaryAngleOfRadians(std::atan2(v.x, v.y));
}

// The change the pivot's own update would have applied from its transform
// controller: the animation's root motion, or no change without one.
eSRP rootMotion(Actor* actor) {
  eCtrl<eSRP>* ctrl = actor->getSRPCtrl();
  // Without a controller there is no root motion: computeMotion composes with the identity.
  if (!ctrl) return eSRP::identity();
  const uint32_t flags = actor->_flags;
  // Without NF_CTRL_AS_CHANGE the controller's value is taken as is. With it, a delta is taken
  // from the player when NF_CTRL_BLEND is set, and from the newest state otherwise.
  if (!(flags & NF_CTRL_AS_CHANGE)) return ctrl->evaluate(actor->player());
  return (flags & NF_CTRL_BLEND) ? ctrl->evaluateDelta(actor->player()) : ctrl->evaluateDelta(actor->newestState());
}

}  // namespace

int32_t eBasePhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("env");
    e->enumStatus("moveOnTheWall", nullptr);
    e->enumName("ctrl");
    e->enumMessage("resetYaw", nullptr);
    e->enumMessage("discardRollPitch", nullptr);
    e->enumMessage("setAnimRate", &eFloat::typeInfo);
    return noHandler(object, message);
  }
  eBasePhysics* physics = static_cast<eBasePhysics*>(object);
  if (!physics) return noHandler(object, message);
  if (message->is("resetYaw")) {
    physics->resetYaw();
    return 1;
  }
  if (message->is("discardRollPitch")) {
    physics->discardRollPitch();
    return 1;
  }
  if (message->is("setAnimRate")) {
    // An argument that is not an eFloat leaves the rate unchanged, but the message still counts as
    // handled.
    if (const eFloat* rate = eKindCast<eFloat>(refMsgObject(message))) physics->_animRate = rate->_value;
    return 1;
  }
  if (message->is("put_me_on_trace_point")) {
    if (physics->_history) physics->_history->putMeOnTracePoint();
    return 1;
  }
  return noHandler(object, message);
}

void eBasePhysics::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor->getALBox()) error("Need ALBox in actor...");
  _history = static_cast<eHistory*>(findGadgetInState(state, &eHistory::typeInfo));
  if (!_history) error("Need eHistory...");
  _padGadget = static_cast<ePadGadget*>(findGadgetInState(state, &ePadGadget::typeInfo));
  if (!_padGadget) error("Need ePadGadget...");
  _giraffeNeck = static_cast<eGiraffeNeck*>(findGadgetInState(state, &eGiraffeNeck::typeInfo));
  // The root motion is this frame's to apply, not the pivot's.
  actor->_flags &= ~NF_CTRL_APPLIED;
  // buildHull returns early when the actor already has an eHShape, so later modes reuse the first
  // mode's hull.
  buildHull();
  _tia.attach(actor);
  _tia.setWaterBand(_history->detectWaterStart(), _history->detectWaterEnd());
  _moveOnTheWall = false;
  // A mode that attaches starts at rest, with its trace point where the hero stands.
  _history->setVelocity(ePoint3());
  _history->setTracePoint(actor->getWorld().position);
  _animRate = 1;
}

bool eBasePhysics::status(const eString& name, eObject* argument) {
  if (name.equalsText("moveOnTheWall")) return _moveOnTheWall;
  return Gadget::status(name, argument);
}

void eBasePhysics::editHull(eHShape* hull, float middleHeight) const {
  const eHistory& h = *_history;
  hull->beginEdit();
  hull->setBottom(h.traceH, 0);
  hull->setSection(0, h.shapeR, h.lowerConeH);
  hull->setSection(1, h.shapeR, middleHeight);
  hull->setSection(2, 0, h.upperConeH);
  hull->endEdit();
}

void eBasePhysics::buildHull() {
  if (_owner->findNodeByType(&eHShape::typeInfo)) return;
  eHShape* hull = new eHShape;
  editHull(hull, _history->cyliderH);
  _owner->attachChild(hull, -1);
}

void eBasePhysics::updateHull(float waterTopZ, bool underGiraffeWater) {
  // Only sets the flag; nothing here clears it.
  if (underGiraffeWater) _history->setFlags(HF_UNDER_GIRAFFE_WATER);
  float middle = _history->cyliderH;
  if (_giraffeNeck) {
    _giraffeNeck->setNeckHeight(waterTopZ, underGiraffeWater);
    // Without an eGiraffeNeck, the middle section keeps the history's cylinder height.
    middle += _giraffeNeck->getNeckExtension();
  }
  editHull(_tia._hull, middle);
}

void eBasePhysics::notifyEvents() { _history->notifyEvents(); }

void eBasePhysics::update(eAnimate& player) {
  Actor* actor = _owner;
  _deltaTime = player._lastStep;
  // Both poses restart from the actor every frame. The teleport and the ride move _newSRP, and the
  // copy below makes the result the start for computeMotion.
  _oldSRP = _newSRP = actor->getLocal();
  debugTeleport();
  _ctrlSRP = rootMotion(actor);
  debugPositionDisplay();
  trackStandOn(true);
  _oldSRP = _newSRP;
  actor->setRate(_animRate, 0);
  _motion = computeMotion();
  // The history's current ground is remembered and then cleared. collisionResponse must find
  // ground again, or the frame ends with no geo parent. The stand-on checks of the next frame
  // compare the two.
  _history->rememberGround(_history->getGeoParent());
  _history->setGeoParent(nullptr);
  collisionResponse();
  debugGraphs();
  // Written straight into _local; markBoundDirty flags the change.
  actor->_local = _newSRP;
  actor->markBoundDirty();
  postUpdate();
  notifyEvents();
}

void eBasePhysics::trackStandOn(bool notify) {
  eHistory& h = *_history;
  if (eNode* ground = h.getGeoParent())
    if (eTransform* carrier = ground->getParentTransform()) {
      const eSRP& cur = carrier->getWorld();
      const eSRP& prev = carrier->getPrevWorld();
      const ePoint3 offset = _newSRP.position - _oldSRP.position;
      // The hero's old position is taken relative to the carrier's previous pose and rotated into
      // its current pose. Example: a carrier that moves +5 in x without turning gives the old
      // position plus (5,0,0), plus any teleport offset.
      const ePoint3 relative = cur.rotation.rotate(prev.rotation.conjugate().rotate(_oldSRP.position - prev.position));
      const ePoint3 unridden = _newSRP.position;
      _newSRP.position = cur.position + relative + offset;
      // The camera target spreads the carrier's height change over its sub-steps.
      if (h._cameraTarget) h._cameraTarget->addLift(unridden, _newSRP.position);
      // The hero turns with the carrier's yaw only: its roll and pitch would
      // tip the hero over.
      eQuat turn = physicsYawQuat(carrierYaw(cur.rotation));
      // The carrier's yaw change this frame, as current yaw times the inverse of the previous yaw.
      turn.mulConjugate(physicsYawQuat(carrierYaw(prev.rotation)));
      _newSRP.rotation.setProduct(_newSRP.rotation, turn);
      _newSRP.rotation.normalize();
    }
  if (isDebugKeyOn('L') && h.getGeoParent() != h.getPrevGeoParent()) {
    eNode* ground = h.getGeoParent();
    const eSurfaceInfo* surface = h.getGroundSurface();
    char description[64] = "null";
    // The text stays "null" unless both a ground node and its surface are known.
    if (ground && surface)
      std::snprintf(description, sizeof description, "pp 0x%X sound %u", surface->pp, unsigned(surface->soundTag));
    std::printf("stand on : %s %s\n", ground ? ground->getName().c_str() : "null", description);
  }
  // Messages go out only when the stand-on actor changed. v is the vertical velocity, for example
  // negative after a fall.
  if (!notify || h.getStandOnActor() == h.getPrevStandOnActor()) return;
  const float v = h.getVelocity().z;
  // Both messages go out in the same frame when the hero steps from one actor directly onto
  // another.
  if (Actor* left = h.getPrevStandOnActor()) {
    const eRef<eFloatMsg> m = new eFloatMsg(eString("tovik_stepped_out"), v);
    _owner->send(left, m);
  }
  if (Actor* onto = h.getStandOnActor()) {
    const eRef<eFloatMsg> m = new eFloatMsg(eString("tovik_stepped_onto"), v);
    _owner->send(onto, m);
  }
}

void eBasePhysics::resetYaw() {
  eObserver* camera = theApplication ? theApplication->getObserver() : nullptr;
  if (!camera || !_owner) return;
  // The vector points from the hero to the camera; its height is ignored because only x and y
  // enter atan2.
  const ePoint3 d = camera->getWorld().position - _owner->getWorld().position;
  const eQuat q = physicsYawQuat(binaryAngleOfRadians(std::atan2(d.x, d.y)));
  // Local, world and both frame poses get the new heading, so the rest of a running frame keeps
  // it.
  _owner->_local.rotation = _owner->_world.rotation = q;
  _newSRP.rotation = _oldSRP.rotation = q;
  _owner->markBoundDirty();
}

void eBasePhysics::discardRollPitch() {
  if (!_owner) return;
  // Example: with no rotation the forward (0,-1,0) gives atan2(0,-1) = π. Adding π gives 2π, the
  // identity heading, so a pure yaw survives unchanged.
  const ePoint3 f = _owner->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  _owner->_local.rotation = physicsYawQuat(binaryAngleOfRadians(std::atan2(f.x, f.y) + float(M_PI)));
  _owner->computeWorld();
}

void eBasePhysics::restart() {
  // The first frame after a restart uses half a frame of time.
  _deltaTime = 0.5f;
  _moveOnTheWall = false;
  if (_history && _owner && _history->putOnTracePointEnabled) {
    const ePoint3 at = _owner->getWorld().position;
    eHeroVerticalTrace trace;
    _history->traceVertical(at, nullptr, trace);
    if (!trace.hasGround()) {
      _history->setTracePoint(at);
    } else {
      _history->setTracePoint(trace._groundPoint);
      // The 200 limit applies up or down because of fabs. The trace point moves to the ground even
      // when the hero is left where it is.
      if (std::fabs(at.z - trace._groundPoint.z) < 200) {
        _owner->_local.position = trace._groundPoint;
        _owner->markBoundDirty();
      }
    }
  }
  _tia.clearCorrection();
  _animRate = 1;
}

bool readTeleportPosition(FILE* in, bool terminal, ePoint3& p) {
  if (!terminal) return false;
  char line[256];
  do {
    if (!std::fgets(line, sizeof line, in)) return false;
  } while (line[std::strspn(line, " \t\r\n")] == 0);
  float x, y, z;
  // Example: "10,20.5,-3" parses. "10 20 30" fails and prints the message, and the teleport is
  // dropped for this press.
  if (std::sscanf(line, "%f,%f,%f", &x, &y, &z) == 3) {
    p = ePoint3(x, y, z);
    return true;
  }
  std::printf("invalid format. try again.\n");
  return false;
}

void eBasePhysics::debugTeleport() {
  // Resetting the '1' count below makes each press ask once.
  if (!isDebugKeyOn('1') || isDebugKeyOn('r')) return;
  // Reading a console that is not there would never end: only a terminal is
  // asked, and the end of its input cancels the teleport.
  const bool terminal = isatty(fileno(stdin)) != 0;
  if (terminal) {
    std::printf("\nENTER POSITION x,y,z: ");
    std::fflush(stdout);
  }
  ePoint3 p;
  if (readTeleportPosition(stdin, terminal, p)) _newSRP.position = p;
  setDebugKeyCount('1', 0);
}

void eBasePhysics::debugPositionDisplay() const {
  // True for the counts 2, 5, 8 and so on.
  if ((getDebugKeyCount('X') + 1) % 3 != 0) return;
  const ePoint3& p = _oldSRP.position;
  drawScreenTextf(100, 140, "%5.2f %5.2f %5.2f", p.x, p.y, p.z);
}

void eBasePhysics::debugGraphs() const {
  if (getDebugKeyCount('\\') % kPhysicsGraphPages != kFramePage) return;
  const float frameTime = eScene::currentStep();
  // The displacement from the actor's world position, which still holds the old frame, divided by
  // the scene step; a step of 0 or less gives zero.
  const ePoint3 vel = frameTime > 0 ? (_newSRP.position - _owner->getWorld().position) / frameTime : ePoint3();
  const ePoint3 velocity = _history->getVelocity();
  const ePoint3 xyMotion(velocity.x, velocity.y, 0);
  const ePoint3 xyVel(vel.x, vel.y, 0);
  const struct {
    float value;
    const char* name;
  } channels[] = {
      {vel.z / 5.0f + 50.0f, "vel.z/(5.0f) + 50.0f"},
      {xyMotion.length() / 5, "xyMotion.length()/5"},
      {xyVel.length() / 5 + 5.0f, "xyVel.length()/5 + 5.0f"},
      {_history->getParentMotion().length() / 1.0f, "_history->getParentMotion().length()/1.0f"},
  };
  // Fills probe slots 0 to 3 with the values and their labels.
  for (int32_t i = 0; i < 4; ++i) {
    profilerProbes[i] = channels[i].value;
    profilerSeries[i].name = channels[i].name;
  }
}

eQuat ePhysics::turnTowardStick(const eQuat& from) const {
  // Normalised, so only the stick's direction matters, not how far it is pushed.
  const eQuat target = _padGadget->getStickHeading(_padGadget->getStick().normalized());
  eQuat rotation = eQuat::slerp(from, target, 0.7f);
  rotation.normalize();
  return rotation;
}

ePoint3 ePhysics::computeMotion() {
  // A frame without time moves nothing and keeps the velocity it had.
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  eQuat rotation = _oldSRP.rotation;
  // With the stick idle the old heading is kept, and only root motion moves the hero.
  if (_padGadget->isStickActive()) rotation = turnTowardStick(rotation);
  _newSRP = eSRP{rotation, _oldSRP.position, _oldSRP.scale};
  // The root motion is composed after the turn, so the animation's forward motion follows the new
  // heading.
  _newSRP = _ctrlSRP * _newSRP;
  const ePoint3 motion = _newSRP.position - _oldSRP.position;
  // Velocity per unit of step: for example, a motion of 6 over _deltaTime 2 gives 3.
  _history->setVelocity(motion / _deltaTime);
  return motion;
}
