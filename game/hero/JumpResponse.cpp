// The airborne modes' collision response and their ledge, climbable-wall and
// precipice checks. Each sub-step runs one full hull query over the hero
// box's overlap list, and one axis ray when it moved the axis across or was
// pushed; the precipice test (a 20000-high cylinder over the
// extra box's list) runs every falling frame without ground below and is the
// costliest of them.
#include <algorithm>
#include <cmath>

#include "collision/ALBox.h"
#include "collision/CheckGround.h"
#include "collision/ClimbWallChecker.h"
#include "collision/EdgeIsectAction.h"
#include "collision/FreeDirTrace.h"
#include "collision/HullShapes.h"
#include "collision/VolumeQueries.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/ExtraAlbox.h"
#include "game/hero/Hazards.h"
#include "game/hero/History.h"
#include "game/hero/Jump.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace {

constexpr float kJumpResponseSubStepLength = 10;
constexpr int32_t kJumpResponseMaxSubSteps = 5;
constexpr float kRiseStepLength = 30;
constexpr int32_t kMaxRiseSubSteps = 3;
constexpr float kSteepNormalZ = 0.866f;      // sin 60 degrees
constexpr float kSteepGroundReach = 40;      // steep ground this close below is no ground to fall on
constexpr float kPrecipiceNormalZ = 0.342f;  // sin 20 degrees
constexpr float kNoGroundHeight = 1000;
constexpr uint32_t kJumpResponseNormal = 0;
constexpr int32_t kJumpResponseEarWalk = 3;
constexpr float kEarWalkLow = 15;
constexpr float kEarWalkHigh = 25;
// The ledge: the ground probe's reach below and above the point in front of
// it, the clearance cylinder narrower than the hull by this much.
constexpr float kEdgeProbeBelow = 30;
constexpr float kEdgeProbeAbove = 50;
constexpr float kEdgeClearanceInset = 15;
// The climbable-wall probe: from this high over the feet, this far ahead.
constexpr float kClimbProbeLift = 50;
constexpr float kClimbProbeReach = 67.5f;

int32_t jumpResponseBlockedGroundType(int32_t queryType) {
  return queryType != eTovikIA::NO_SURFACE && (uint32_t(queryType) & PP_HURTS) ? queryType : int32_t(kJumpResponseNormal);
}

// Ground the hero can land on where a sub-step ends: there is some and it
// is not too steep.
bool groundToLandOn(int32_t queryType) {
  return queryType != eTovikIA::NO_SURFACE && queryType != eTovikIA::TOO_STEEP;
}

// An ordinary ceiling: one that is there and neither water nor hurting.
bool ordinaryCeiling(int32_t type) { return type >= 0 && !(uint32_t(type) & (PP_WATER | PP_HURTS)); }

float signOf(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

}  // namespace

void eJumpPhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  const ePoint3 start = _oldSRP.position;
  ePoint3 motion = finiteMotion(_motion);
  _noGround = false;
  float direction = signOf(motion.z);

  // The vertical trace where the frame would end (with root-motion strides
  // only the height counts). A fall is traced from the height it starts at:
  // split at the target, a fall of more than ceilingHeight a frame would
  // take the floor it passes for a ceiling and go through it.
  const ePoint3 target = start + (useXYDummy ? ePoint3(0, 0, motion.z) : motion);
  eHeroVerticalTrace vertical;
  h.traceVertical(ePoint3(target.x, target.y, std::max(target.z, start.z)), nullptr, vertical);
  const bool ground = vertical.hasGround();
  ePoint3 tracePoint = target;
  if (ground) {
    const float nz = vertical._groundNormal.z;
    _noGround = nz > 0 && nz < kSteepNormalZ && target.z - vertical._groundPoint.z < kSteepGroundReach;
    tracePoint = vertical._groundPoint;
  }
  h.setTracePoint(tracePoint);
  h.setCeilingType(vertical._ceilingType);
  if (vertical.hasCeiling()) {
    h._abovePoint = vertical._ceilingPoint;
    if (vertical._ceilingType == int32_t(PP_KILL_WATER)) h.setFlags(HF_UNDER_KILL_WATER);
  }
  if (ordinaryCeiling(vertical._ceilingType) && vertical._ceilingPoint.z - start.z < h.heroHeight && ground &&
      !(vertical._groundPoint.z < start.z)) {
    // Too low to stand under: the frame's motion is refused.
    motion = ePoint3();
    direction = 0;
  }
  const bool giraffeWater = vertical._ceilingType == int32_t(PP_GIRAFFE_WATER);
  updateHull(vertical._ceilingPoint.z, giraffeWater);
  if (giraffeWater) h.setTracePoint(ePoint3(tracePoint.x, tracePoint.y, vertical._ceilingPoint.z));

  const bool overWater = ground && (uint32_t(vertical._groundType) & PP_WATER);
  if (!ground || overWater) {
    _overGroundHeight = kNoGroundHeight;
  } else {
    const float groundZ = vertical._groundPoint.z;
    _overGroundHeight = start.z + motion.z - groundZ;
    if (direction < 0 && start.z + motion.z < groundZ && groundZ <= start.z) motion.z = groundZ - start.z;
    if (_fxAtGroundPending && _fx) {
      _fx->playAt(eSRP{eQuat::identity(), vertical._groundPoint, _oldSRP.scale});
      _fxAtGroundPending = false;
    }
  }

  const float hullHeight = _tia._hull->getTotalHeight();
  if (direction > 0 && vertical.hasCeiling() && !(uint32_t(vertical._ceilingType) & PP_WATER) &&
      start.z + hullHeight + motion.z > vertical._ceilingPoint.z)
    motion.z = vertical._ceilingPoint.z - (start.z + hullHeight);

  followPrecipice(direction < 0 && allowPrecipiceCheck &&
                  (!ground || std::fabs(vertical._groundNormal.z) < kPrecipiceNormalZ));

  const float horizontal = std::hypot(motion.x, motion.y);
  const int32_t byLength = subStepCount(std::ceil(horizontal / kJumpResponseSubStepLength), kJumpResponseMaxSubSteps);
  const int32_t byRise = motion.z > 0 ? subStepCount(std::ceil(motion.z / kRiseStepLength), kMaxRiseSubSteps) : 1;
  const int32_t n = std::max(byLength, byRise);
  const ePoint3 step = motion / float(n);
  const int32_t mode = int32_t(direction);
  const ePoint3 stepDirection = step.normalized();
  const bool moving = step.length() > 0;
  ePoint3 pos = start;
  bool askEdge = false;
  // A sub-step that runs into something ends the frame's motion where the
  // one before left the hero.
  auto refuse = [&](const ePoint3& prev, bool blocked) {
    h.setVelocity(ePoint3());
    if (direction < 0 && !blocked) {
      // Held between opposing walls on the way down, the hero rests there
      // and falls on from rest should they part: a paused fall would try
      // its last drop into the same wedge every frame, hanging for ever.
      _gravityCtrl->reset(false);
      _gravityCtrl->resume();
    } else {
      _gravityCtrl->pause();
    }
    if (blocked)
      h._jumpBlocked = true;
    else
      h._wallBlocked = true;
    h.setGroundType(jumpResponseBlockedGroundType(_tia.getGroundType()));
    pos = prev;
    askEdge = true;
  };

  for (int32_t i = 0; i < n; ++i) {
    const ePoint3 prev = pos;
    pos += step;
    _tia._ignored = jumpToNavi ? _naviOwner.get() : nullptr;
    _tia.queryAt(pos, box);
    _tia._ignored = nullptr;

    noteTouchedHazards(_tia, h);
    if (_tia.isTouched(PP_KILL_WATER) || _tia.isTouched(PP_GIRAFFE_WATER)) {
      h.placeWaterPoint(_tia._waterPoint);
      h.setFlags(HF_IN_WATER);
    }

    _tia.solve(pos, 0, 0, 0);
    const ePoint3 corr = _tia.getCorrection();
    // Rising (+1) leaves flat ground behind: a snap onto it would cancel the
    // first frame of every jump. Falling (-1) lands within groundSnap and
    // slides down steep ground at the fall's speed; level (0) snaps as a walk.
    _tia.computeGroundSnap(pos, motion.z, mode, groundSnap);
    h.setGroundType(_tia.getGroundType());

    if (useXYDummy) {
      const ePoint3& gn = _tia.getGroundNormal();
      ePoint3 gp;
      const bool steepNear = _tia.getGroundPoint(gp) && gn.z > 0 && gn.z < kSteepNormalZ &&
                             pos.z - gp.z < kSteepGroundReach;
      if ((_tia.getGroundType() == eTovikIA::TOO_STEEP || steepNear) && gn.x * step.x + gn.y * step.y < 0) {
        // Striding into a slope too steep to stand on: the frame stays put.
        pos = start;
        _gravityCtrl->pause();
        break;
      }
    }
    // A sub-step that does not move runs into nothing: refused, a hero
    // wedged where it hovers would pause its gravity for good.
    if (moving && (_tia.isBlocked() || _tia.hasContacts())) {
      refuse(prev, _tia.isBlocked());
      break;
    }
    h._wallBlocked = false;
    _gravityCtrl->resume();
    const float corrLength = corr.length();
    if (corrLength > step.length() / 5) {
      const ePoint3 out = corr / corrLength;
      h.setVelocity(h.getVelocity() - out * dot(h.getVelocity(), out));
      askEdge = true;
    }
    // Pushed back head-on, the jump lands only on ground the sub-step found:
    // a wall's face is none, or the hero would stand on it for a frame, walk
    // off it into a fall and could jump from it again, climbing it.
    if (corrLength > 0 && dot(corr / corrLength, stepDirection) < -0.8f && groundToLandOn(h.getGroundType()))
      h.setGroundType(int32_t(kJumpResponseNormal));
    pos += corr + _tia.getGroundSnap();
    // The snap was measured where the step put the axis, before the push; a
    // rise snaps onto no flat ground and a fall slides down steep ground:
    // where the sub-step carried the axis across, over something too high
    // to stand on, the hull would end inside it, and the sub-step runs into
    // it; over something low enough the feet go onto it, as a step lifts
    // them.
    const bool across = pos.x != prev.x || pos.y != prev.y;
    const float rise = corrLength > 0 || across ? heroAxisRise(pos, box) : 0;
    if (rise > kHeroAxisClimb) {
      refuse(prev, false);
      break;
    }
    if (rise > kHeroAxisAboveFeet) pos.z += rise;

    ePoint3 ceiling;
    if (_tia.getCeilingType() == kJumpResponseEarWalk && _tia.getCeilingPoint(ceiling)) {
      const float above = ceiling.z - (pos.z + hullHeight);
      h.setCeilingType(above >= kEarWalkLow && above <= kEarWalkHigh ? kJumpResponseEarWalk : int32_t(kJumpResponseNormal));
    }
    if (h.getGroundType() != kNoGround) h._groundPoint = pos;
    if (h.getGroundType() >= 0) {
      h.setGeoParent(_tia.getGroundNode());
      h.setGroundSurface(_tia.getGroundSurface());
    } else {
      h.setGeoParent(nullptr);
    }
  }
  _newSRP.position = pos;
  if (askEdge && !checkEdge()) checkClimbWall();
}

eJumpPhysics::EdgeClearance eJumpPhysics::edgeClearance() const {
  const eHistory& h = *_history;
  return {h.shapeR - kEdgeClearanceInset, h.cyliderH / 2, h.traceH + h.lowerConeH + 0.75f * h.cyliderH};
}

bool eJumpPhysics::checkEdge() {
  eALBox* box = _owner->getALBox();
  if (!box) return false;
  eEdgeIsectAction edge;
  edge._radius = edgeDetectorR;
  edge._rotation = _newSRP.rotation;
  edge._position = _newSRP.position;
  edge._offset = ePoint3(0, -edgeDetectorY, edgeDetectorZ);
  edge.iterateColliders(box);
  if (!edge._found) return false;

  eTransform* space = edge._edgeNode->getParentTransform();
  const ePoint3 p = space ? space->getWorld().transformPoint(edge._hitPoint) : edge._hitPoint;
  const ePoint3 q = p + edge._edgeNormal * edgeDetectorY;
  // Ground just in front of the edge: a step, not a ledge to hang from.
  eCheckGround probe;
  probe._from = q + ePoint3(0, 0, kEdgeProbeAbove);
  probe._to = q - ePoint3(0, 0, kEdgeProbeBelow);
  probe.iterateColliders(box);
  if (probe._found) return false;

  _history->setEdge(edge._edgeNormal, edge._hitPoint, edge._edgeStart, edge._edgeEnd, edge._edgeNode);
  if (_edgePhysics) {
    eQuat rotation;
    ePoint3 pose;
    _edgePhysics->hangPlacement(1, rotation, pose);
    const EdgeClearance c = edgeClearance();
    const ePoint3 centre = pose + ePoint3(0, 0, c.lift);
    eCylinderIsectAction clearance(c.radius, c.height, centre.x, centre.y, centre.z);
    clearance.setSkipFlags(eIsectAction::NO_HERO);
    clearance.iterateColliders(box);
    if (!clearance._hit && !_edgePhysics->edgePathBlocked(_newSRP.position, centre)) _history->setFlags(HF_EDGE);
  }
  return true;
}

bool eJumpPhysics::checkClimbWall() {
  if (_gravityCtrl->isOff()) return false;
  eALBox* box = _owner->getALBox();
  if (!box) return false;
  eClimbWallChecker wall;
  wall._climbOnly = true;
  wall._from = _owner->getWorld().position + ePoint3(0, 0, kClimbProbeLift);
  wall._to = wall._from + _oldSRP.rotation.rotate(ePoint3(0, -kClimbProbeReach, 0));
  wall.iterateColliders(box);
  if (!wall._found) return false;
  _history->setFlags(HF_CLIMB_WALL);
  _newSRP.rotation = wall._facing;
  _history->_climbWallPoint = wall._point;
  _history->_climbWallFacing = wall._facing;
  return true;
}

void eJumpPhysics::followPrecipice(bool falling) {
  if (falling) {
    updatePrecipice();
  } else {
    _precipice = false;
    _precipiceTime = 0;
  }
  if (!_precipice) return;
  _precipiceFallTime += eScene::currentStep();
  if (_precipiceFallTime >= maxPrecipiceFallingTime) _history->setFlags(HF_PRECIPICE_FALL);
}

void eJumpPhysics::updatePrecipice() {
  _precipiceTime += _deltaTime;
  if (!_extraAlbox) return;
  const bool was = _precipice;
  _precipice = _extraAlbox->checkPrecipice(_precipiceTime, _gravityCtrl->gravity);
  if (_precipice && !was) _precipiceFallTime = 0;
}
