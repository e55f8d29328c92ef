#include "game/hero/EdgeHang.h"

#include <algorithm>
#include <cmath>

#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "game/camera/CameraTarget.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "scene/Transform.h"

// Registered below ePhysics, as scripts know it; built on the jump mode.
E_DEFINE_CLASS(eEdgePhysics, "eEdgePhysics", 0x0002DF10, &ePhysics::typeInfo, plain, eEdgePhysics::dispatcher)

namespace {

// The path test probes about every 10 units, at most 10 times.
constexpr float kPathProbeSpacing = 10;
constexpr int32_t kMaxPathProbes = 10;
// A push-out longer than this blocks the path.
constexpr float kPathCorrection = 0.005f;

}  // namespace

int32_t eEdgePhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using E = eEdgePhysics;
    e->enumName("ctrl");
    e->enumBoolField("hanging", eField<&E::hanging>(), false);
    e->enumFloatField("d", eField<&E::d>(), 0);
    e->enumFloatField("H", eField<&E::H>(), 0);
    // Declared for scripts that wait on it; the mode never lets go itself.
    e->enumEvent("breakEdge", nullptr);
  }
  return eJumpPhysics::dispatcher(object, message);
}

void eEdgePhysics::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  _beginState = state;
  _cameraTarget = static_cast<eCameraTarget*>(actor->findGadget(&eCameraTarget::typeInfo));
}

void eEdgePhysics::applyProperties(State* state) {
  eJumpPhysics::applyProperties(state);
  eQuat rotation = _oldSRP.rotation;
  ePoint3 position = _oldSRP.position;
  hangPlacement(0, rotation, position);
}

void eEdgePhysics::leaveState(State* state) {
  eJumpPhysics::leaveState(state);
  if (state == _beginState && _cameraTarget) _cameraTarget->clearFixedPoint();
}

void eEdgePhysics::hangPlacement(int32_t mode, eQuat& rotation, ePoint3& position) {
  eNode* edge = _history->_edgeNode.get();
  if (!edge) return;
  const eTransform* space = edge->getParentTransform();
  const ePoint3& grab = _history->_edgePoints[0];
  const ePoint3 g = space ? space->getWorld().transformPoint(grab) : grab;
  if (mode != 1 && _cameraTarget) _cameraTarget->setFixedPoint(g);
  if (mode == 0) return;
  const ePoint3 e = ePoint3(_history->_edgeDirection.x, _history->_edgeDirection.y, 0).normalized();
  // The hero's back toward the edge direction: it faces the wall.
  rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(e.x, e.y))}.toQuat();
  position = g - rotation.rotate(ePoint3(0, -d, H));
}

bool eEdgePhysics::edgePathBlocked(const ePoint3& start, const ePoint3& target) {
  eALBox* box = _owner->getALBox();
  const ePoint3 span = target - start;
  const int32_t n = subStepCount(std::ceil(std::hypot(span.x, span.y) / kPathProbeSpacing), kMaxPathProbes);
  const ePoint3 rise(0, 0, span.z / float(n));
  const ePoint3 across(span.x / float(n), span.y / float(n), 0);
  ePoint3 p = start;
  for (int32_t i = 0; i < n; ++i) {
    p += rise;
    p += across;
    _tia.queryAt(p, box);
    _tia.solve(p, 0, 0, 0);
    if (_tia.getCorrection().length() > kPathCorrection || _tia.getContactCount() > 0 || _tia.isBlocked())
      return true;
  }
  return false;
}

ePoint3 eEdgePhysics::computeMotion() {
  // The animation's root motion, whether hanging or not.
  _newSRP = _ctrlSRP * _newSRP;
  if (!hanging) {
    if (allowRotation && _padGadget->isStickActive()) {
      const eQuat heading = _padGadget->getStickHeading(_padGadget->getStick().normalized());
      _newSRP.rotation = eQuat::slerp(_oldSRP.rotation, heading, rotInertia);
      _newSRP.rotation.normalize();
    }
    if (!_history->getGeoParent()) _newSRP.position += _history->getVelocity() * _deltaTime;
  }
  return _newSRP.position - _oldSRP.position;
}

void eEdgePhysics::collisionResponse() {
  eHistory& h = *_history;
  if (!hanging) {
    eJumpPhysics::collisionResponse();
    h.setGeoParent(nullptr);
    h._edgeNode = nullptr;
    return;
  }
  eQuat rotation = _newSRP.rotation;
  ePoint3 pose = _newSRP.position;
  hangPlacement(2, rotation, pose);
  _newSRP.rotation = rotation;
  _newSRP.position = pose;
  // The response still runs for what it tells the history (ground, hazards,
  // water); its push-out is thrown away.
  _motion = ePoint3();
  ePhysics::collisionResponse();
  _newSRP.position = pose;
  h.setGeoParent(h._edgeNode.get());
  h._wallBlocked = false;
}
