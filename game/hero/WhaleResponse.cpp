// The motor boat's collision response: vertical limits from the hero's
// probe, up to five sub-steps of a sphere response ahead of the prow or
// around the hull, the ground and ramp markers under the boat, take-off
// from a ramp and the wake. Each sub-step is one sphere query over the
// boat box's overlap list; the ground is one more trace, and a boat moving
// forward one more sphere query.
#include <algorithm>
#include <cmath>

#include "collision/ALBox.h"
#include "core/lang/Msg.h"
#include "game/hero/Hazards.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "game/hero/WhaleManager.h"
#include "game/hero/WhalePhysics.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"

namespace {

constexpr int32_t kWhaleResponseMaxSubSteps = 5;
constexpr float kWhaleResponseSubStepLength = 10;
// The prow sphere's centre ahead of the boat, and every sphere's lift as a
// share of its radius.
constexpr float kProwReach = 300;
constexpr float kLift = 1.2f;
// How high above the boat a ceiling must stay, and the ground probe's reach
// below and above it.
constexpr float kHeadroom = 80;
constexpr float kGroundDepth = 2500;
constexpr float kGroundReach = 300;
constexpr float kCos45 = 0.70710677f;

// Ground or ceiling that stops the boat: there, and not water.
bool solid(int32_t type) { return type != -1 && !(uint32_t(type) & PP_WATER); }

}  // namespace

int32_t eMotorBoatVerticalTrace::onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) {
  if (tri >= 0)
    if (const eSurfaceInfo* surface = surfaceOf(node); surface && surface->pp == uint32_t(eWhalePhysics::kRampMarker)) {
      _markerHit = true;
      _markerNode = node;
    }
  return eFreeDirTrace::onTriHit(point, node, tri, normal);
}

ePoint3 eWhalePhysics::spherePush(float r, const ePoint3& centre) {
  _sphere.begin(r, centre.x, centre.y, centre.z);
  _sphere.setOwner(_owner);
  _sphere.setSecondPass(kSwampFloor, false);
  _sphere._ignored = skipJumperCollisionCheck ? _jumper.get() : nullptr;
  if (eALBox* box = _owner->getALBox()) _sphere.iterateColliders(box);
  _sphere.resolve();
  return _sphere.getPushOut();
}

void eWhalePhysics::collisionResponse() {
  // A frame without time changes nothing, the contacts included.
  if (!(_deltaTime > 0)) return;
  _leftBefore = _leftNow;
  _rightBefore = _rightNow;
  _leftNow = _rightNow = _frontCollision = false;
  _moveOnTheWall = false;
  eHistory& h = *_history;
  const ePoint3 old = _oldSRP.position;
  _motion = finiteMotion(_motion);

  // Vertical limits: never through solid ground, and a headroom of 80
  // under a solid ceiling.
  eHeroVerticalTrace probe;
  h.traceVertical(ePoint3(old.x + _motion.x, old.y + _motion.y, old.z), nullptr, probe);
  if (_motion.z < 0 && solid(probe._groundType) && old.z + _motion.z < probe._groundPoint.z)
    _motion.z = probe._groundPoint.z - old.z;
  if (_motion.z > 0 && solid(probe._ceilingType) && old.z + _motion.z + kHeadroom > probe._ceilingPoint.z)
    _motion.z = probe._ceilingPoint.z - (old.z + kHeadroom);

  const eQuat& r0 = _oldSRP.rotation;
  const bool forward = forceFrontCollision || dot(_motion, r0.rotate(ePoint3(0, -1, 0))) >= 0;
  const float r = _manager->collisionRadius;
  const ePoint3 right = _owner->getWorld().rotation.rotate(ePoint3(-1, 0, 0));
  const int32_t n = subStepCount(std::ceil(_motion.length() / kWhaleResponseSubStepLength), kWhaleResponseMaxSubSteps);
  ePoint3 pos = old;
  for (int32_t i = 0; i < n; ++i) {
    pos = pos + _motion / float(n);
    const ePoint3 centre = pos + r0.rotate(forward ? ePoint3(0, -kProwReach, kLift * r) : ePoint3(0, 0, kLift * r));
    ePoint3 p = spherePush(r, centre);
    p.z = 0;
    noteTouchedHazards(_sphere, h);
    pos = pos + p;
    if (p.length() > 0) {
      _moveOnTheWall = true;
      // A push toward the boat's right means a contact on its left; one
      // along its length counts as left and as a front collision.
      const float e = dot(p.normalized(), right);
      (e >= 0 ? _leftNow : _rightNow) = true;
      if (std::fabs(e) < kCos45) _frontCollision = true;
    }
  }

  // The ground under the boat, water included, and the ramp markers.
  eMotorBoatVerticalTrace ground;
  ground._from = pos - ePoint3(0, 0, kGroundDepth);
  ground._to = pos + ePoint3(0, 0, kGroundReach);
  ground._ceilingLimit = ground._groundLimit = pos.z + kGroundReach;
  ground.setSkipFlags(eIsectAction::NO_HERO);
  ground._skipWater = false;
  if (eALBox* box = _owner->getALBox()) ground.iterateColliders(box);
  _rampMarkerBefore = _rampMarkerNow;
  _rampMarkerNow = ground._markerHit;
  const int32_t g = ground._groundType;
  const float gz = ground._groundPoint.z;
  if (g == kRampMarker) warning("_groundType==PP_EARWALK");

  _prevGroundType = h.getGroundType();
  if (pos.z > gz + 1) {
    h.setGroundType(kNoGround);
  } else if (g == kSwampFloor || g == kIceJump) {
    if (_rampMarkerNow && !_rampMarkerBefore) {
      // Onto a ramp: its collision goes off while it is jumped.
      eNode* ramp = eNode::findALBoxOwner(ground._markerNode);
      if (!ramp) error("PP_ICE_JUMP without albox");
      _jumper = ramp;
      _manager->_jumper = ramp;
      const eRef<eMsg> m = new eMsg(eString("deactivateCollision"));
      send(ramp, m);
    }
    h.setGroundType(g);
    if (setOnGround) pos.z = gz;
  } else {
    h.setGroundType(g);
  }
  const int32_t now = h.getGroundType();
  if (_prevGroundType == kSwampFloor && now != kSwampFloor) _manager->setSplashActive(false);
  if (_prevGroundType != kSwampFloor && now == kSwampFloor) _manager->setSplashActive(true);

  // Off the end of a ramp the boat keeps its climb; gravity takes over.
  ePoint3 velocity = h.getVelocity();
  const bool takeOff = _prevGroundType == kIceJump && now == kNoGround;
  if (takeOff) {
    pos.z += velocity.z * _deltaTime;
    velocity.z = (pos.z - old.z) / _deltaTime;
  }
  if (now != kIceJump && !_rampMarkerNow && _rampMarkerBefore)
    if (eNode* ramp = _manager->_jumper) {
      const eRef<eMsg> m = new eMsg(eString("activateCollision"));
      send(ramp, m);
      _manager->_jumper = nullptr;
    }
  if (now == kIceJump)
    velocity.z = (pos.z - old.z) / _deltaTime;
  else if (!takeOff)
    velocity.z = 0;
  h.setVelocity(velocity);

  _wake->setAlpha(now != kIceJump && !useDummy ? _currMaxSpeed / _maxSpeed : 0);

  _newSRP.position = pos;
  if (forward) {
    _newSRP.position = _newSRP.position + spherePush(r, pos + ePoint3(0, 0, kLift * r));
  }
}
