#include "game/hero/EarWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "collision/FreeDirTrace.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/GeoArray.h"
#include "game/camera/CameraTarget.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/GeoSet.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eEarWalkPhysics, "eEarWalkPhysics", 0x0002DF06, &ePhysics::typeInfo, plain,
               eEarWalkPhysics::dispatcher)

namespace {

constexpr int32_t kEarWalk = 3;
constexpr float kEarWalkSubStepLength = 5;
constexpr int32_t kEarWalkMaxSubSteps = 10;
// The ceiling counts this far above the hanging height.
constexpr float kCeilingReach = 30;
// How far above a point the slide looks for the ceiling.
constexpr float kSlideTraceHeight = 400;
constexpr float kTurn = 0.1f;
// A push-out more than 120 degrees against the motion is a wall.
constexpr float kPushBackCos = -0.5f;

// The hit straight above p within the slide's reach, over the box's colliders.
void traceUp(eALBox* box, const ePoint3& p, eHeroVerticalTrace& trace) {
  trace.clearResults();
  trace._from = p;
  trace._to = p + ePoint3(0, 0, kSlideTraceHeight);
  trace._ceilingLimit = trace._groundLimit = p.z;
  trace.setSkipFlags(eIsectAction::NO_HERO);
  if (box) trace.iterateColliders(box);
}

}  // namespace

bool hitTriangleCorners(eNode* node, int32_t tri, ePoint3 out[3]) {
  const eTriMesh* mesh = eKindCast<eTriMesh>(node);
  const eGeoSet* set = mesh ? mesh->getGeoSet() : nullptr;
  const eGeoArray<ePoint4>* positions = set ? set->positions() : nullptr;
  if (!positions || tri < 0) return false;
  const uint32_t ref = uint32_t(tri);
  const int32_t a = int32_t(ref & ~(eABB::kLeaf | eABB::kReversed));
  const bool reversed = (ref & eABB::kReversed) != 0;
  const int32_t corners[3] = {a, a + (reversed ? 2 : 1), a + (reversed ? 1 : 2)};
  // The triangle reference comes from collision data: read nothing past the set's arrays.
  const int32_t entries = set->_indices ? set->indexCount() : positions->count;
  const eTransform* space = node->getParentTransform();
  for (int32_t k = 0; k < 3; ++k) {
    if (corners[k] >= entries) return false;
    const int32_t v = set->entry(corners[k]);
    if (v >= positions->count) return false;
    const ePoint3 p = positions->data[v].xyz();
    out[k] = space ? space->getWorld().transformPoint(p) : p;
  }
  return true;
}

int32_t eEarWalkPhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumFloatField("hangHeight", eField<&eEarWalkPhysics::hangHeight>(), 110);
  }
  return eBasePhysics::dispatcher(object, message);
}

void eEarWalkPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _cameraTarget = static_cast<eCameraTarget*>(actor->findGadget(&eCameraTarget::typeInfo));
  _beginState = state;
}

void eEarWalkPhysics::applyProperties(State* state) {
  ePhysics::applyProperties(state);
  if (state != _beginState) return;
  _insidePair = true;
  // Until the first contact the hero's own place is the one to fall back to.
  _anchor = _owner->getLocal().position + ePoint3(0, 0, hangHeight);
}

void eEarWalkPhysics::leaveState(State* state) {
  if (state == _beginState) {
    if (_cameraTarget) _cameraTarget->clearFixedPoint();
    _insidePair = false;
  }
  ePhysics::leaveState(state);
}

void eEarWalkPhysics::restart() { _insidePair = false; }

void eEarWalkPhysics::update(eAnimate& player) {
  if (!_insidePair) {
    std::fputs("update outside .enter/.leave pair.\n", stdout);
    std::fflush(stdout);
  }
  ePhysics::update(player);
}

ePoint3 eEarWalkPhysics::computeMotion() {
  // A frame without time moves nothing and keeps the velocity it had.
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  eQuat r = _oldSRP.rotation;
  if (_padGadget->isStickActive()) {
    r = eQuat::slerp(r, _padGadget->getStickHeading(_padGadget->getStick().normalized()), kTurn);
    r.normalize();
  }
  _newSRP = eSRP{r, _oldSRP.position, _oldSRP.scale};
  _newSRP = _ctrlSRP * _newSRP;
  const ePoint3 motion = _newSRP.position - _oldSRP.position;
  _history->setVelocity(motion / _deltaTime);
  return motion;
}

void eEarWalkPhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  _motion = finiteMotion(_motion);
  const int32_t n = subStepCount(std::ceil(_motion.length() / kEarWalkSubStepLength), kEarWalkMaxSubSteps);
  const ePoint3 step = _motion / float(n);
  const ePoint3 hang(0, 0, hangHeight);
  ePoint3 p = _oldSRP.position;

  eHeroVerticalTrace vertical;
  h.traceVertical(p, nullptr, vertical);
  if (vertical._ceilingType == int32_t(PP_KILL_WATER)) h.setFlags(HF_UNDER_KILL_WATER);

  const ePoint3 nm = _motion.normalized();
  for (int32_t i = 0; i < n; ++i) {
    p += step;
    _tia.setPosition(p.x, p.y, p.z);
    _tia._findAll = 1;
    _tia.beginQuery();
    // The ceiling is probed but never pushes the hull: the hero's head is in it.
    _tia.setFirstPass(kEarWalk, true);
    _tia.setSecondPass(kEarWalk, false);
    if (box) _tia.iterateColliders(box);
    _tia.endQuery();
    if (_tia.isHurtTouched()) h.setFlags(HF_HURT_TOUCHED);

    _tia.solve(p, 0, 0, 0);
    const ePoint3 c = _tia.getCorrection();
    p += c;
    if (_tia.isBlocked()) h.setGroundType(0);
    const ePoint3 nc = c.normalized();

    _tia.computeCeilingPush(p, hangHeight + kCeilingReach);
    const bool ceiling = _tia.getCeilingPoint(_ceilingPoint);
    if (dot(nc, nm) < kPushBackCos) {
      p = _anchor - hang;
      break;
    }
    if (ceiling && _tia.getCeilingType() == kEarWalk) {
      // The height of the contact, the place after the push-out: the
      // contact's own place is where the query stood, and taking it would
      // walk the hero through a wall it meets at a glancing angle.
      p.z = _ceilingPoint.z - hangHeight;
      _anchor = p + hang;
      continue;
    }
    ePoint3 slid;
    if (edgeSlide(_anchor - hang, slid)) {
      p = slid;
      _anchor = p + hang;
    } else {
      p = _anchor - hang;
    }
  }
  _newSRP.position = p;
  // The camera's look-at point is the hanging hero's position.
  if (_insidePair && _cameraTarget) _cameraTarget->setFixedPoint(p - ePoint3(0, 0, _cameraTarget->_lookAtH));
}

bool eEarWalkPhysics::edgeSlide(const ePoint3& start, ePoint3& out) {
  out = start;
  eALBox* box = _owner->getALBox();
  eHeroVerticalTrace above;
  traceUp(box, start, above);
  ePoint3 t[3];
  if (above._ceilingType != kEarWalk || !above._ceilingNode ||
      !hitTriangleCorners(above._ceilingNode, above._ceilingTri, t))
    return false;
  const ePoint3& a = t[0];
  const ePoint3& b = t[1];
  const ePoint3& c = t[2];
  const ePoint3 edges[3] = {(a - b).normalized(), (c - a).normalized(), (b - c).normalized()};
  const ePoint3* through[3] = {&b, &a, &c};
  const ePoint3 q = start + ePoint3(0, 0, hangHeight);
  float distance[3];
  for (int32_t k = 0; k < 3; ++k) {
    const ePoint3 normal = cross(above._ceilingNormal, edges[k]);
    distance[k] = std::fabs(dot(normal, q) - dot(normal, *through[k]));
  }
  int32_t k = distance[0] > distance[1] ? 1 : 0;
  if (std::fmin(distance[0], distance[1]) > distance[2]) k = 2;

  const ePoint3 along = start + edges[k] * dot(_motion, edges[k]);
  eHeroVerticalTrace beyond;
  traceUp(box, along, beyond);
  if (beyond._ceilingType != kEarWalk) return false;
  out = beyond._ceilingPoint - ePoint3(0, 0, hangHeight);
  return true;
}
