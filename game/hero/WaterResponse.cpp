// The swimming hero's collision response: the frame's motion in up to five
// sub-steps of one sphere query each over the hero box's overlap list, the
// contact flags that turn the hero away from a wall next frame, then one
// vertical trace for the limit surfaces above and below.
#include <algorithm>
#include <cmath>

#include "anim/BezierSplineNode.h"
#include "collision/ALBox.h"
#include "collision/FreeDirTrace.h"
#include "core/math/Helpers.h"
#include "game/hero/Hazards.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "game/hero/WaterPhysics.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/TriMesh.h"

namespace {

constexpr int32_t kWaterResponseMaxSubSteps = 5;
constexpr float kWaterResponseSubStepLength = 10;
// The limit trace's reach above and below the hero; a ceiling counts from
// a little above it.
constexpr float kLimitReach = 1000;
constexpr float kCeilingLift = 10;
// How far inside a limit surface its damping reaches 0.
constexpr float kLimitMargin = 100;

}  // namespace

void eWaterPhysics::collisionResponse() {
  _contactNormal = ePoint3();
  _contactDepth = 0;
  _contactFlags = 0;
  _moveOnTheWall = false;
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  const eQuat& r = _owner->getWorld().rotation;
  const ePoint3 side = r.rotate(ePoint3(-1, 0, 0));
  const ePoint3 up = r.rotate(ePoint3(0, 0, 1));
  const ePoint3 motion = finiteMotion(_motion);
  const int32_t n = subStepCount(std::ceil(motion.length() / kWaterResponseSubStepLength), kWaterResponseMaxSubSteps);
  const ePoint3 step = motion / float(n);
  ePoint3 pos = _oldSRP.position;
  for (int32_t i = 0; i < n; ++i) {
    pos += step;
    _sphere.begin(radius, pos.x, pos.y, pos.z);
    _sphere.setOwner(_owner);
    _sphere.setSecondPass(PP_KILL_WATER, false);
    if (skipMaterial >= 0) _sphere.setSecondPass(uint32_t(skipMaterial), false);
    if (box) _sphere.iterateColliders(box);
    _sphere.resolve();
    const ePoint3 p = _sphere.getPushOut();
    noteTouchedHazards(_sphere, h);
    _contactDepth = p.length();
    _contactNormal = _contactDepth > 0 ? p / _contactDepth : ePoint3();
    if (_splineMode && _contactDepth > 0 && _pathSpline)
      _pathParam = _pathSpline->findParamAtPlane(pos + p, 1, false);
    pos += p;
    if (_contactDepth > 0) {
      _moveOnTheWall = true;
      const float across = dot(_contactNormal, side);
      const float lift = dot(_contactNormal, up);
      _contactFlags = (across >= 0 ? CONTACT_MINUS_X : CONTACT_PLUS_X) | (lift > 0 ? CONTACT_UP : CONTACT_DOWN);
      if (std::fabs(across) < prependicularCos && std::fabs(lift) < prependicularCos)
        _contactFlags |= CONTACT_HEAD_ON;
    }
  }
  _newSRP.position = pos;
  traceLimits();
}

void eWaterPhysics::traceLimits() {
  _topLimit = _bottomLimit = false;
  const ePoint3 p = _newSRP.position;
  eVerticalTrace trace;
  trace._from = p + ePoint3(0, 0, kLimitReach);
  trace._to = p - ePoint3(0, 0, kLimitReach);
  trace._ceilingLimit = p.z + kCeilingLift;
  trace._groundLimit = p.z;
  trace.setSkipFlags(eIsectAction::NO_HERO);
  trace._skipWater = false;
  trace._skipHurt = true;
  if (_bottomPlane && _topPlane) {
    trace.traceScene(_bottomPlane, trace._from, trace._to);
    trace.traceScene(_topPlane, trace._from, trace._to);
  } else if (eALBox* box = _owner->getALBox()) {
    trace.iterateColliders(box);
  }
  const float t = trace._ceilingPoint.z - kLimitMargin - p.z;
  const float u = p.z - (trace._groundPoint.z + kLimitMargin);
  if (trace.hasCeiling() && trace._ceilingType == waterLimitMtlType && t < maxWaterTopDistance) {
    _topLimit = true;
    _limitFactor = clamp(t / maxWaterTopDistance, 0, 1);
  }
  // Near both, the bottom's factor holds.
  if (trace.hasGround() && trace._groundType == waterLimitMtlType && u < maxWaterBtmDistance) {
    _bottomLimit = true;
    _limitFactor = clamp(u / maxWaterBtmDistance, 0, 1);
  }
}
