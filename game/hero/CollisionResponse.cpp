// The walking modes' collision response: the frame's displacement in up to
// five sub-steps of the hull query, with the push-out correction, steps,
// ground snap, too-steep slopes, low ceilings and wedges; and the down-slope
// probe it uses. Each sub-step runs one full hull query over the hero box's
// overlap list, the cost of the frame.
#include <algorithm>
#include <cmath>

#include "collision/ALBox.h"
#include "collision/FreeDirTrace.h"
#include "game/hero/Hazards.h"
#include "game/hero/History.h"
#include "game/hero/Physics.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"

namespace {

constexpr int32_t kMaxSubSteps = 5;
constexpr float kSubStepLength = 10;
constexpr float kFlatFaceCos = 0.866f;  // cos 30 degrees
constexpr float kProbeLength = 20;
constexpr float kProbeLift = 0.2f;
// The surface of plain ground.
constexpr uint32_t kNormal = 0;

// The ground type of a blocked sub-step: a hurting ground stays, anything
// else counts as NORMAL.
int32_t blockedGroundType(int32_t queryType) {
  return queryType != eTovikIA::NO_SURFACE && (uint32_t(queryType) & PP_HURTS) ? queryType : int32_t(kNormal);
}

// The unit direction down a slope of normal n, or straight down where the
// normal has no horizontal part to tell.
ePoint3 downSlope(const ePoint3& n) {
  const float h = std::sqrt(n.x * n.x + n.y * n.y);
  if (!(h > 0.001f)) return ePoint3(0, 0, -1);
  return ePoint3(n.z * n.x / h, n.z * n.y / h, -h);
}

// How much the ground under the hero rises over a sideways move, along
// the plane of the ground the query found (nothing without ground, or on
// ground too steep to tell).
float groundRise(const eTovikIA& tia, const ePoint3& move) {
  const ePoint3& n = tia.getGroundNormal();
  if (tia._groundKind == eTovikIA::NONE || !(n.z > 0.1f)) return 0;
  return -(n.x * move.x + n.y * move.y) / n.z;
}

// The highest surface that holds the hull off (neither water nor hurting)
// crossing the hero's axis from where the query's ceilings begin down to
// its feet.
class AxisProbe : public eTracer {
 public:
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t, const float*) override {
    const eSurfaceInfo* surface = surfaceOf(node);
    if (surface && (surface->pp & (PP_WATER | PP_HURTS))) return 0;
    const float z = toWorld(point).z;
    if (!_found || z > _top) _top = z;
    _found = true;
    return 0;
  }
  bool _found = false;
  float _top = 0;
};

}  // namespace

float heroAxisRise(const ePoint3& p, eALBox* box) {
  AxisProbe probe;
  probe._from = p + ePoint3(0, 0, eTovikIA::kCeilingBottom);
  probe._to = p;
  probe._findAll = 1;
  probe.setSkipFlags(eIsectAction::NO_HERO);
  if (box) probe.iterateColliders(box);
  return probe._found ? probe._top - p.z : 0;
}

int32_t eHeroTracer::onTriHit(const ePoint3& point, eNode* node, int32_t, const float* normal) {
  if (node == _ignored && normal[2] > kFlatFaceCos) return 0;
  const ePoint3 world = toWorld(point);
  if (_hitType != -1 && !(world.z > _hitPoint.z)) return 0;
  const eSurfaceInfo* surface = surfaceOf(node);
  _hitType = surface ? int32_t(surface->pp) : 0;
  _hitPoint = world;
  _hitNormal = normalToWorld(normal);
  return 0;
}

void ePhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  const ePoint3 motion = finiteMotion(_motion);
  const int32_t n = subStepCount(std::ceil(motion.length() / kSubStepLength), kMaxSubSteps);
  ePoint3 step = motion / float(n);
  ePoint3 pos = _oldSRP.position;

  eHeroVerticalTrace vertical;
  h.traceVertical(pos, nullptr, vertical);
  h.setTracePoint(vertical.hasGround() ? vertical._groundPoint : pos);
  h.setCeilingType(vertical._ceilingType);
  if (vertical.hasCeiling()) {
    h._abovePoint = vertical._ceilingPoint;
    if (vertical._ceilingType == int32_t(PP_KILL_WATER)) h.setFlags(HF_UNDER_KILL_WATER);
  }
  const bool giraffeWater = vertical._ceilingType == int32_t(PP_GIRAFFE_WATER);
  updateHull(vertical._ceilingPoint.z, giraffeWater);
  if (giraffeWater) {
    const ePoint3& xy = vertical.hasGround() ? vertical._groundPoint : pos;
    h.setTracePoint(ePoint3(xy.x, xy.y, vertical._ceilingPoint.z));
  }
  bool landedOnHold = false;

  for (int32_t i = 0; i < n; ++i) {
    if (h._jumpBlocked) step = ePoint3();
    const ePoint3 prev = pos;
    pos += step;
    _tia.queryAt(pos, box);

    noteTouchedHazards(_tia, h);
    if (_tia.isTouched(PP_KILL_WATER) || _tia.isTouched(PP_GIRAFFE_WATER)) {
      h.placeWaterPoint(_tia._waterPoint);
      h.setFlags(HF_IN_WATER);
    }

    _tia.solve(pos, 0, 0, 0);
    const ePoint3 corr = _tia.getCorrection();
    if (_tia.isBlocked()) {
      h.setGroundType(blockedGroundType(_tia.getGroundType()));
      pos -= step;
      h._groundPoint = pos;
      continue;
    }
    if (h._jumpBlocked) {
      landedOnHold = true;
      h.setGroundType(blockedGroundType(_tia.getGroundType()));
      h._jumpBlocked = false;
    }
    _tia.computeGroundSnap(pos, 0, 0, 0.1f);
    _tia.computeCeilingPush(pos);
    ePoint3 snap = _tia.getGroundSnap();
    if (_tia.hasContacts()) {
      h._wallBlocked = true;
      if (dot(step.normalized(), corr) <= 0.99f) {
        h.setGroundType(blockedGroundType(_tia.getGroundType()));
        pos -= step;
        continue;
      }
    }
    h._wallBlocked = false;
    if (landedOnHold) continue;

    pos += corr;
    h.setGroundType(_tia.getGroundType());
    // The snap was measured under the uncorrected position: carried along
    // the ground's plane to where the push-out moved the hero, or a push up
    // a slope would leave the feet inside the ground.
    if (h.getGroundType() != kNoGround) snap.z += groundRise(_tia, corr);
    if (h.getGroundType() == kTooSteep) {
      const ePoint3 normal = _tia.getGroundNormal();
      const bool into = dot(normal, step) <= 0;
      h._pushingIntoSlope = into;
      if (step.length() < 0.1f) {
        h.setGroundType(kNoGround);
      } else if (!into) {
        pos.z += snap.z;
      } else if (corr.length() == 0) {
        const float r = h.getSlopeTimeRatio();
        if (r > 1) {
          h.startSlopeTimer();
          pos.z += snap.z;
        } else if (r >= 0) {
          pos.z += snap.z;
        } else {
          h.setGroundType(kNoGround);
        }
      } else {
        eHeroTracer probe;
        probe._from = prev + snap + step + ePoint3(0, 0, kProbeLift);
        probe._to = probe._from + downSlope(normal) * kProbeLength;
        probe.setSkipFlags(eIsectAction::NO_HERO);
        probe._findAll = 1;
        probe._ignored = _tia.getGroundNode();
        if (box) probe.iterateColliders(box);
        if (probe._hitType != -1) {
          if (dot(probe._hitPoint - pos, corr) > 0) {
            pos = probe._hitPoint;
            h.setGroundType(probe._hitType);
            h.idleSlopeTimer();
          } else {
            pos += snap;
          }
        } else if (snap.z > 0) {
          // Nothing down the slope: the hero keeps its place on it, but
          // not inside it where the push carried it uphill.
          pos.z += snap.z;
        }
      }
    } else {
      h.idleSlopeTimer();
      pos += snap;
    }
    // The snap was measured where the step put the axis, before the push:
    // where the push carried the axis over something too high to stand on,
    // the feet would end inside it and the sub-step is refused; over a step
    // low enough the feet go onto it as the snap would have there. The
    // probe costs one ray, only in sub-steps with a push.
    const float rise = corr.length() > 0 ? heroAxisRise(pos, box) : 0;
    if (rise > kHeroAxisClimb) {
      h.setGroundType(blockedGroundType(_tia.getGroundType()));
      pos = prev;
      h._groundPoint = pos;
      continue;
    }
    if (rise > kHeroAxisAboveFeet) pos.z += rise;
    if (h.getGroundType() != kNoGround) h._groundPoint = pos;

    ePoint3 ceiling;
    const int32_t ceilingType = _tia.getCeilingType();
    if (_tia.getCeilingPoint(ceiling) && ceilingType >= 0 && !(uint32_t(ceilingType) & (PP_WATER | PP_HURTS)) &&
        ceiling.z - pos.z < h.heroHeight) {
      // Too low to stand under: the whole frame's motion is refused.
      pos = _oldSRP.position;
      step = ePoint3();
    }
    if (h.getGroundType() >= 0) {
      h.setGeoParent(_tia.getGroundNode());
      h.setGroundSurface(_tia.getGroundSurface());
    } else {
      h.setGeoParent(nullptr);
    }
    const ePoint3 nc = corr.normalized();
    _moveOnTheWall = nc.length() > 0 && dot(motion.normalized(), nc) < -0.7f;
  }
  _newSRP.position = pos;
}
