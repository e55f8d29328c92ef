/*
 * Moves a bullet gadget each frame and sweeps every move with a sphere query. dispatcher resets
 * the flight on "start". update then derives the speed from the elapsed time and picks the
 * velocity: straight along the orientation, bent towards an eEggTarget, or along a spline. It
 * hands the frame's displacement to moveStep, which runs eBulletSphereIsectAction over the owner's
 * overlap box; the visit overrides record an actor hit and have destroyable geometry told
 * "destroy". A contact or the end of the life time goes through finish, which clears _flying so
 * that later updates return at once.
 */
#include "game/gadgets/WaterBullet.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "anim/BezierSplineNode.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/EggTarget.h"
#include "game/gadgets/FlyingObject.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eWaterBullet, "eWaterBullet", 0x3AC45EDF, &Gadget::typeInfo, plain, eWaterBullet::dispatcher)
E_DEFINE_CLASS(eGloveBullet, "eGloveBullet", 0x3DE45EDF, &eWaterBullet::typeInfo, plain, eWaterBullet::dispatcher)

namespace {

// The whole physics property of an ear-walk surface: bullets pass through.
constexpr uint32_t kEarWalk = 3;
// One sub-step of a sweep per this many radii.
constexpr float kSubStepRadii = 1.8f;
// Caps bulletSubSteps: a move of 600 with radius 40 would begin ceil(600 / 72) = 9 reaches, but it
// sweeps in 3 steps of 200.
constexpr int32_t kMaxSubSteps = 3;
// Below this horizontal length orientationFromDirection leaves out the yaw; below this full length
// it also leaves out the pitch.
constexpr float kStill = 0.001f;
// A spline advance shorter than this keeps the parameter.
constexpr float kSplineStill = 0.0001f;
constexpr float kSplineTolerance = 0.1f;
// The nearest spline parameter is searched at this many points.
constexpr int32_t kSplineSamples = 200;
// The tumble of a bullet that does not align, degrees per frame about x and y.
constexpr float kSpinX = 20, kSpinY = 10;

// A hit node whose material is destroyable is told so by the query's owner.
void destroyCheck(eIsectAction& query, eNode* node) {
  const eGeometry* geometry = eKindCast<eGeometry>(node);
  const eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
  // Only the PP_DESTROYABLE bit counts, and a query without an owner has no sender, so it tells
  // nothing.
  if (!material || !(material->_surface.pp & PP_DESTROYABLE) || !query._owner) return;
  // Holds a reference to the node for the length of the send, whatever the handler releases.
  const eRef<eNode> keep = node;
  const eRef<eMsg> destroy = new eMsg(eString("destroy"));
  query._owner->send(node, destroy);
}

}  // namespace

int32_t eBulletSphereIsectAction::visitTriMesh(eTriMesh* mesh) {
  // _hitNow is cleared so that the base visit's result tells whether this mesh alone was hit; the
  // earlier value is ORed back, so the query's total stays true once any primitive has hit.
  const bool before = _hitNow;
  _hitNow = false;
  const int32_t answer = eSphereIsectAction::visitTriMesh(mesh);
  const bool hit = _hitNow;
  _hitNow = before || hit;
  if (hit) destroyCheck(*this, mesh);
  return answer;
}

int32_t eBulletSphereIsectAction::visitCylNode(eCylNode* node) {
  const bool before = _hitNow;
  _hitNow = false;
  const int32_t answer = eSphereIsectAction::visitCylNode(node);
  const bool hit = _hitNow;
  _hitNow = before || hit;
  if (hit) destroyCheck(*this, node);
  return answer;
}

int32_t eBulletSphereIsectAction::visitActor(ePivot* actor) {
  const bool before = _hitNow;
  _hitNow = false;
  const int32_t answer = eSphereIsectAction::visitActor(actor);
  // An actor hit sets _actorHit, which moveStep turns into "actorContact"; actors are not checked
  // for destroyable material.
  if (_hitNow) _actorHit = true;
  _hitNow = before || _hitNow;
  return answer;
}

int32_t eBulletSphereIsectAction::skipMesh(eTriMesh* mesh) {
  if (eSphereIsectAction::skipMesh(mesh)) return 1;
  const eMaterial* material = mesh->getMaterial();
  // pp is compared as a whole value, not as a bit, so a surface whose pp has further bits set
  // besides these is not passed through.
  return material && material->_surface.pp == kEarWalk ? 1 : 0;
}

int32_t bulletSubSteps(float distance, float radius) {
  const float reach = radius * kSubStepRadii;
  // Written as !(reach > 0) so that a NaN reach, like a zero or negative one, takes a single step.
  if (!(reach > 0)) return 1;
  // Example: distance 100 and radius 40 give a reach of 72 and ceil(1.39) = 2 sub-steps; a
  // distance of 0 gives 0, which the clamp raises to 1.
  const float steps = std::ceil(distance / reach);
  return std::clamp(truncateToInt(steps), 1, kMaxSubSteps);
}

int32_t eWaterBullet::dispatcher(eObject* object, eMsg* message) {
  using T = eWaterBullet;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("initialVelocity", eField<&T::_initialVelocity>(), 100);
    e->enumFloatField("endVelocity", eField<&T::_endVelocity>(), 0);
    e->enumFloatField("liveTime", eField<&T::_liveTime>(), 50);
    e->enumBoolField("autoTargeting", eField<&T::_autoTargeting>(), false);
    e->enumBoolField("autoTargetingAtStart", eField<&T::_autoTargetingAtStart>(), false);
    e->enumBoolField("align", eField<&T::_align>(), true);
    e->enumFloatField("radius", eField<&T::_radius>(), 40);
    e->enumStringField("splineName", eField<&T::_splineName>(), "Circle01");
    e->enumBoolField("splineMode", eField<&T::_splineMode>(), false);
    e->enumFloatField("zOffset", eField<&T::_zOffset>(), 0);
    e->enumBoolField("enableRotation", eField<&T::_enableRotation>(), false);
    e->enumMessage("start", nullptr);
    e->enumMessage("die", nullptr);
    for (const char* event : {"finished", "actorContact", "anyContact"}) e->enumEvent(event, nullptr);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  // Without an owner every message, "start" included, goes to noHandler.
  if (!self || !self->_owner) return noHandler(object, message);
  // "start" restarts the life clock; in spline mode the parameter jumps to the sample nearest the
  // current world position, so the flight picks up from there.
  if (message->is("start")) {
    self->_elapsed = 0;
    self->_flying = true;
    if (self->_splineMode && self->_spline)
      self->_splineParam = self->nearestSplineParam(self->_owner->getWorld().position);
  } else if (message->is("die")) {
    // Only hides the owner; _flying is untouched, so a flying bullet keeps moving and sweeping.
    self->_owner->_flags &= ~NF_VISIBLE;
  } else if (message->is("orientation")) {
    eNode* node = eKindCast<eNode>(refMsgObject(message));
    if (!node) return noHandler(object, message);
    self->_orientation = nodeWorld(node).rotation;
  } else if (message->is("eagle")) {
    self->_eagle = eKindCast<Actor>(refMsgObject(message));
  } else if (message->is("aim_to")) {
    eEggTarget* target = eKindCast<eEggTarget>(refMsgObject(message));
    self->_target = target;
    if (target) target->setEggTarget(true);
    // Cleared so that the next update re-aims once at this target when autoTargetingAtStart is
    // set.
    self->_aimedAtStart = false;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eWaterBullet::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->setNoCollideFlags(eIsectAction::NO_OTHERS | eIsectAction::NO_CAMERA);
  if (!_splineMode) return;
  eScene* scene = eScene::getCurrent();
  // Takes the first eBezierSplineNode whose name begins with splineName; with no current scene the
  // spline stays null and the error follows.
  _spline = scene ? static_cast<eBezierSplineNode*>(
                        findNodeByNameStartsWith(scene, _splineName, &eBezierSplineNode::typeInfo))
                  : nullptr;
  if (!_spline) error("_spineMode is turned on. No spline named '%s' found in scene. ", _splineName.c_str());
}

float eWaterBullet::nearestSplineParam(const ePoint3& p) const {
  // A bestDistance of -1 marks that no sample is taken yet. The samples are t = 0, 0.005, ..., 1
  // (201 points), and the strict comparison keeps the earliest of equally near samples. _spline
  // must be set.
  float best = 0, bestDistance = -1;
  for (int32_t i = 0; i <= kSplineSamples; ++i) {
    const float t = float(i) / kSplineSamples;
    const float distance = (_spline->getWorldPoint(t) - p).length();
    if (bestDistance >= 0 && distance >= bestDistance) continue;
    best = t;
    bestDistance = distance;
  }
  return best;
}

void eWaterBullet::update(eAnimate& player) {
  Actor* actor = _owner;
  if (!_flying || !actor) return;
  const float dt = player._lastStep;
  // Contacts and "finished" reach the actor's script, which may let it go.
  const eRef<Actor> hold = actor;
  // The test is strictly greater: with liveTime 50 the bullet still flies at elapsed 50 and
  // finishes on the next update.
  if (_liveTime < _elapsed) {
    finish("finished");
    return;
  }
  // Every move is a speed times the step: a step of none moves nothing.
  if (dt <= 0) return;
  // Linear in the elapsed time: initial 100, end 0, liveTime 50 and elapsed 25 give a speed of 50;
  // a liveTime of 0 or less keeps the initial speed.
  _speed = _liveTime > 0 ? _initialVelocity + (_endVelocity - _initialVelocity) * _elapsed / _liveTime
                         : _initialVelocity;
  const ePoint3 p = actor->getWorld().position;
  // The turn towards the target is taken at the first frame with a live target; _aimedAtStart then
  // blocks it until the next "aim_to".
  if (_target && _autoTargetingAtStart && !_aimedAtStart && _target->_owner) {
    _aimedAtStart = true;
    _orientation = orientationFromDirection(_target->getPoint() - p);
    actor->_local.rotation = _orientation;
  }
  // The bullet flies along its local -Y axis.
  ePoint3 v = _orientation.rotate(ePoint3(0, -_speed, 0));
  if (_splineMode && _spline) {
    const float hl = length2D(v);
    ePoint3 local;
    // The horizontal length of the velocity is the distance advanced along the spline; the spline
    // point's height is not used.
    if (hl > kSplineStill) _splineParam = _spline->advanceByDistance(_splineParam, hl, local, kSplineTolerance);
    const ePoint3 point = _spline->getWorldPoint(_splineParam);
    // A parameter that reached either end wraps to the other end, so the path loops.
    if (_splineParam >= 1)
      _splineParam = 0;
    else if (_splineParam <= 0)
      _splineParam = 1;
    // The height still changes by the unscaled speed each frame.
    v = ePoint3((point.x - p.x) / dt, (point.y - p.y) / dt, v.z / dt);
  } else if (_target && _autoTargeting && _target->_owner) {
    // A speed-long vector towards the target is added to the speed-long velocity and the sum is
    // rescaled, so the new heading is the bisector of the old heading and the line to the target.
    v = (v + (_target->getPoint() - p).normalized() * _speed).normalized() * _speed;
  }
  // moveStep may end the flight and send events whose handlers can drop the owner, hence the check
  // after it.
  const ePoint3 d = moveStep(p, v * dt);
  if (!_owner) return;
  if (_align) {
    _orientation = orientationFromDirection(d);
    actor->_local.rotation = _orientation;
  } else if (_enableRotation) {
    // Scaled by dt: at a step of 1 the tumble is 20 degrees about x and 10 about y, applied after
    // the current world rotation.
    const eQuat aboutX = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfDegrees(dt * kSpinX)}.toQuat();
    const eQuat aboutY = eAxisAngle{ePoint3(0, 1, 0), binaryAngleOfDegrees(dt * kSpinY)}.toQuat();
    eQuat spin;
    spin.setProduct(aboutX, aboutY);
    actor->_local.rotation.setProduct(actor->getWorld().rotation, spin);
  }
  // After a contact d is zero, so the position stays and only _elapsed grows.
  actor->_local.position = p + d;
  actor->markBoundDirty();
  _elapsed += dt;
}

ePoint3 eWaterBullet::moveStep(const ePoint3& p, const ePoint3& d) {
  // The sphere starts at p raised by zOffset, so the tested volume can sit above or below the
  // actor.
  eBulletSphereIsectAction query(_radius, p + ePoint3(0, 0, _zOffset));
  query.setSkipFlags(eIsectAction::NO_OTHERS);
  query._ignored = _eagle;
  query._findAll = 1;
  query.setOwner(_owner);
  // Example: |d| = 100 and radius 40 give n = 2 and s = 50, with samples at 50, 100 and 150 along
  // d; the loop stops at the first sample that hits.
  const int32_t n = bulletSubSteps(d.length(), _radius);
  const ePoint3 s = d / float(n);
  bool hit = false;
  // Without an overlap box the loop runs no query and the full move is returned.
  eALBox* box = _owner->getALBox();
  // n + 1 samples: the last one a sub-step beyond the move.
  for (int32_t k = 1; k <= n + 1 && box && !hit; ++k) {
    query._centre += s;
    query.clearHits();
    hit = query.iterateColliders(box) != 0;
  }
  if (!hit) return d;
  // "anyContact" comes first; its handler may drop the owner, so the second event depends on
  // _owner still being set.
  sendHeld(this, _owner, new eMsg(eString("anyContact")));
  if (_owner) finish(query._actorHit ? "actorContact" : "finished");
  return ePoint3();
}

void eWaterBullet::finish(const char* event) {
  // Cleared before the event so that its handler already sees the flight over.
  _flying = false;
  if (_owner) sendHeld(this, _owner, new eMsg(eString(event)));
}

eQuat eWaterBullet::orientationFromDirection(const ePoint3& d) {
  eQuat q;
  const float h = length2D(d);
  // The yaw about z is applied only when the horizontal length exceeds kStill. Example: for d =
  // (0, -1, 0), atan2(0, -1) + pi is a whole turn, so the local -Y flight axis stays as it is.
  if (h > kStill) q = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(d.x, d.y) + 3.1415927f)}.toQuat();
  if (d.length() > kStill) {
    // The pitch is measured from the vertical: for d = (0, -1, 0), atan2(-1, 0) + pi/2 = 0, so
    // there is no pitch. The pitch is multiplied on the left of the yaw.
    const eQuat pitch = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfRadians(std::atan2(-h, d.z) + 1.5707964f)}.toQuat();
    eQuat yaw = q;
    q.setProduct(pitch, yaw);
  }
  return q;
}
