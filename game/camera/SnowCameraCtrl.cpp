/*
 * Runs the follow camera for snowboard riding, and every data path goes through tracePoint.
 * traceGround traces vertically through the actor's own colliders and sets tracePoint from one of
 * three sources: a hero-transparent roof, a water ceiling, or a tri-mesh floor. On a tri-mesh
 * floor, patchPoint moves the point onto the cubic point-normal patch that pnTrianglePoint
 * evaluates. update and getTargetPos read tracePoint through the held point, _holdCounter and
 * _seeThroughTime, and they blend the result with the actor. aimAtOffset turns the master camera
 * toward a path camera's spline while relative steering is on, and the dispatcher switches that
 * mode.
 */
#include "game/camera/SnowCameraCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "app/Profiler.h"
#include "collision/FreeDirTrace.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Msg.h"
#include "core/math/Helpers.h"
#include "core/math/Matrix4.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eSnowCameraCtrl, "eSnowCameraCtrl", 0xCA3E7A33, &eFollowCameraCtrl::typeInfo, plain,
               eSnowCameraCtrl::dispatcher)

namespace {

// The graph page 7 ('\' count modulo 13) plots how far the patch moved the trace point.
constexpr int32_t kSnowCameraCtrlGraphPages = 13;
constexpr int32_t kPatchGraphPage = 7;

// The meshes that have warned of missing normals. Pointers only: a node
// made at the address of a dead one stays silent.
std::unordered_set<const eNode*>& warnedMeshes() {
  // A function-local static, built on first use and shared by every controller;
  // clearNoNormalsWarnings empties it.
  static std::unordered_set<const eNode*> warned;
  return warned;
}

// A point of the cubic point-normal triangle over corners p with unit
// normals n, at barycentric weights w.
ePoint3 pnTrianglePoint(const ePoint3 (&p)[3], const ePoint3 (&n)[3], const float (&w)[3]) {
  // The edge control point next to corner i on the edge toward corner j.
  auto edge = [&](int32_t i, int32_t j) { return (p[i] * 2 + p[j] - n[i] * dot(p[j] - p[i], n[i])) * (1.0f / 3); };
  // Each control point is the third-point of its edge, pushed along the corner's normal onto that
  // corner's tangent plane. With normals perpendicular to a flat triangle the dot term is 0, so
  // e01 is exactly (2·p0+p1)/3.
  const ePoint3 e01 = edge(0, 1), e10 = edge(1, 0), e12 = edge(1, 2), e21 = edge(2, 1), e20 = edge(2, 0),
                e02 = edge(0, 2);
  const ePoint3 e = (e01 + e10 + e12 + e21 + e20 + e02) * (1.0f / 6);
  const ePoint3 v = (p[0] + p[1] + p[2]) * (1.0f / 3);
  // The centre control point lies at the mean edge point plus half its distance from the centroid.
  // For a flat triangle both means coincide, so the whole patch stays the flat triangle.
  const ePoint3 centre = e + (e - v) * 0.5f;
  const float a = w[0], b = w[1], c = w[2];
  // The cubic Bernstein sum over the ten control points. The weights sum to 1, so at a=1 it
  // returns p[0] and at a=b=0.5 it returns a point on the curved p0–p1 edge.
  return p[0] * (a * a * a) + p[1] * (b * b * b) + p[2] * (c * c * c) + e01 * (3 * a * a * b) + e10 * (3 * a * b * b) +
         e12 * (3 * b * b * c) + e21 * (3 * b * c * c) + e20 * (3 * a * c * c) + e02 * (3 * a * a * c) +
         centre * (6 * a * b * c);
}

}  // namespace

int32_t eSnowCameraCtrl::dispatcher(eObject* object, eMsg* message) {
  using S = eSnowCameraCtrl;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The properties are declared with their defaults. Handing the message on afterward lists the
    // follow camera's own properties too.
    e->enumFloatField("traceToTargetRatio", eField<&S::traceToTargetRatio>(), 0.6f);
    e->enumFloatField("pathDirAmount", eField<&S::pathDirAmount>(), 0.5f);
    e->enumBoolField("disableNPatchTess", eField<&S::disableNPatchTess>(), false);
    e->enumMessage("enableRelativeSteering", nullptr);
    e->enumMessage("disableRelativeSteering", nullptr);
    return eFollowCameraCtrl::dispatcher(object, message);
  }
  S* s = static_cast<S*>(object);
  // Both steering messages drive the single flag, and the rest fall through to the follow camera.
  if (s && (message->is("enableRelativeSteering") || message->is("disableRelativeSteering"))) {
    s->_relativeSteering = message->is("enableRelativeSteering");
    return 1;
  }
  return eFollowCameraCtrl::dispatcher(object, message);
}

void eSnowCameraCtrl::clearNoNormalsWarnings() { warnedMeshes().clear(); }

void eSnowCameraCtrl::restart() {
  if (_owner) _owner->computeWorld();
  eFollowCameraCtrl::restart();
  _relativeSteering = false;
  _seeThroughTime = 0;
}

ePoint3 eSnowCameraCtrl::getTargetPos() {
  // The trace point is used directly. The held-point blend applies only while neither steering nor
  // see-through is in effect.
  if (_relativeSteering || _seeThroughTime > 0) return tracePoint;
  const ePoint3 held(_heldPoint.x, _heldPoint.y, _heldPoint.z + _offsetValue);
  const ePoint3 actor = _owner ? _owner->getWorld().position : ePoint3();
  // With the default ratio 0.6, a held z of 0 and an actor z of 100 give a target z of 60.
  return lerp(held, actor, traceToTargetRatio);
}

void eSnowCameraCtrl::update(float dt, float fraction) {
  eCameraTarget::update(dt, fraction);
  // A vertical gap of more than 50 starts a hold, even from the following state -1. For example, a
  // held z of 100 over a trace z of 40 is a gap of 60, which sets the counter to 0.
  if (std::fabs(_heldPoint.z - tracePoint.z) > kHoldDistance) _holdCounter = 0;
  // Following state: the held point copies the trace point each update.
  if (_holdCounter < 0) {
    _heldPoint = tracePoint;
    return;
  }
  ++_holdCounter;
  // Held: it follows the hero down only while above him.
  if (_heldPoint.z > _actorPos.z) {
    _heldPoint = _actorPos;
  } else {
    _heldPoint.x = tracePoint.x;
    _heldPoint.y = tracePoint.y;
  }
  if (tracePoint.z >= _heldPoint.z) {
    // A rise of more than 0.001 is handed to startOffsetBlend instead of being added at once, and
    // the counter returns to following. A smaller rise only copies the point.
    if (tracePoint.z - _heldPoint.z > 0.001f) {
      startOffsetBlend(tracePoint.z - _heldPoint.z);
      _holdCounter = -1;
    }
    _heldPoint = tracePoint;
  }
}

void eSnowCameraCtrl::aimAtOffset(eObserver* camera, float dz) {
  eCameraTarget::aimAtOffset(camera, dz);
  // The view is turned only with relative steering, a master eGameCamera, and a current slave
  // camera run by an ePathCamCtrl that has a path.
  if (!_relativeSteering) return;
  eGameCamera* master = eKindCast<eGameCamera>(camera);
  eCamera* slave = master ? master->currentSlaveCamera() : nullptr;
  ePathCamCtrl* path = slave ? eKindCast<ePathCamCtrl>(slave->getController()) : nullptr;
  if (!path || !path->_path) return;
  ePoint3 d = path->_path->getWorldTangent(path->_actPathPos);
  d.normalize();
  const ePoint3 s = master->_forward;
  // The horizontal part mixes the forward and the negated tangent. With amount 0.5, forward
  // (1,0,0) and tangent (0,1,0) give (0.5,-0.5).
  ePoint3 v((1 - pathDirAmount) * s.x - pathDirAmount * d.x, (1 - pathDirAmount) * s.y - pathDirAmount * d.y, 0);
  const float length = length2D(v);
  if (length > 0) {
    // The scale gives the horizontal part the length sqrt(1−s.z²), which keeps the forward's
    // pitch. In the example, length 0.707 and s.z 0 scale it to (0.707,-0.707,0). At length 0 only
    // z remains.
    const float scale = std::sqrt(std::max(0.0f, 1 - s.z * s.z)) / length;
    v.x *= scale;
    v.y *= scale;
  }
  v.z = s.z;
  master->lookAt(v);
}

void eSnowCameraCtrl::snapTargetPos() {
  eCameraTarget::snapTargetPos();
  // After a snap, the held point starts at the trace point in the following state.
  _heldPoint = tracePoint;
  _holdCounter = -1;
}

bool eSnowCameraCtrl::traceGround() {
  const ePoint3 p = _owner ? _owner->getWorld().position : ePoint3();
  eVerticalTrace trace;
  // The segment runs 10000 below to 10000 above the actor. Both reference heights sit 10 above
  // him.
  trace._from = ePoint3(p.x, p.y, p.z - kTraceReach);
  trace._to = ePoint3(p.x, p.y, p.z + kTraceReach);
  trace._groundLimit = trace._ceilingLimit = p.z + kTraceReference;
  trace.setSkipFlags(eIsectAction::NO_CAMERA);
  // Only colliders in the actor's own box are traced, and without a box nothing is iterated.
  if (eALBox* box = _owner ? _owner->getALBox() : nullptr) trace.iterateColliders(box);

  // Once the see-through time exceeds 10, the roof case no longer applies. x and y follow the
  // actor, the traced height is kept, and the call answers false.
  if (_seeThroughTime > kMaxSeeThroughTime) {
    tracePoint.x = p.x;
    tracePoint.y = p.y;
    return false;
  }
  const eNode* roof = trace.hasCeiling() && trace._ceilingTri >= 0 ? trace._ceilingNode : nullptr;
  // A roof the hero passes through but the camera does not skip keeps the height and adds this
  // step to the see-through time.
  if (roof && (roof->_noCollide & eIsectAction::NO_HERO) && !(roof->_noCollide & eIsectAction::NO_CAMERA)) {
    // The hero rides under something he passes through: keep the height.
    tracePoint.x = p.x;
    tracePoint.y = p.y;
    _seeThroughTime += eScene::currentStep();
    return false;
  }
  _seeThroughTime = 0;
  if (trace.hasCeiling() && (uint32_t(trace._ceilingType) & PP_WATER)) {
    // Under water the point sits _lookAtH below the surface, but never below a ground hit.
    tracePoint = trace._ceilingPoint - ePoint3(0, 0, _lookAtH);
    if (trace.hasGround() && trace._groundPoint.z > tracePoint.z) tracePoint.z = trace._groundPoint.z;
    return true;
  }
  // Only a tri-mesh floor with a triangle index is used. Any other hit keeps the old height with
  // the actor's x and y.
  eTriMesh* mesh = trace.hasGround() && trace._groundTri >= 0 ? eKindCast<eTriMesh>(trace._groundNode) : nullptr;
  if (!mesh) {
    tracePoint.x = p.x;
    tracePoint.y = p.y;
    return false;
  }
  const ePoint3 flat = trace._groundPoint;
  tracePoint = disableNPatchTess ? flat : patchPoint(mesh, trace._groundTri, flat);
  // Debug page 7 of 13 (the '\' count) graphs the patch displacement per axis plus 50, so no
  // displacement plots at 50.
  if (getDebugKeyCount('\\') % kSnowCameraCtrlGraphPages == kPatchGraphPage) {
    const char* names[] = {"(npPt.x - pt.x) + 50.0f", "(npPt.y - pt.y) + 50.0f", "(npPt.z - pt.z) + 50.0f"};
    const float values[] = {tracePoint.x - flat.x, tracePoint.y - flat.y, tracePoint.z - flat.z};
    for (int32_t i = 0; i < 3; ++i) {
      profilerSeries[i].name = names[i];
      profilerProbes[i] = values[i] + 50.0f;
    }
  }
  return true;
}

ePoint3 eSnowCameraCtrl::patchPoint(eTriMesh* mesh, int32_t tri, const ePoint3& hit) {
  const eGeoSet* set = mesh->getGeoSet();
  const eGeoArray<ePoint4>* normals = set ? set->normals() : nullptr;
  const eGeoArray<ePoint4>* positions = set ? set->positions() : nullptr;
  // The triangle value carries leaf and reversed flag bits. Masking them leaves the index entry of
  // the first corner.
  const int32_t a = int32_t(uint32_t(tri) & ~(eABB::kLeaf | eABB::kReversed));
  int32_t corner[3] = {};
  // The patch is used only when the set declares normals and all three corner indices fall inside
  // both arrays.
  bool usable = normals && positions && (set->_flags & eGeoSet::HAS_NORMALS);
  for (int32_t i = 0; usable && i < 3; ++i) {
    corner[i] = set->entry(a + i);
    usable = corner[i] >= 0 && corner[i] < normals->count && corner[i] < positions->count;
  }
  if (!usable) {
    // insert reports true only for a mesh pointer not yet stored, so each mesh prints once.
    if (warnedMeshes().insert(mesh).second) std::printf("WARNING: %s has no normals.\n", mesh->getName().c_str());
    return hit;
  }
  // The winding does not matter: the patch is the same surface either way.
  ePoint3 p[3], n[3];
  for (int32_t i = 0; i < 3; ++i) {
    p[i] = positions->data[corner[i]].xyz();
    n[i] = normals->data[corner[i]].xyz();
    n[i].normalize();
  }
  eTransform* parent = mesh->getParentTransform();
  const eSRP frame = parent ? parent->getWorld() : eSRP::identity();
  // Positions and normals are in the parent transform's frame, so the world hit is brought into it
  // and the result is taken back out at the end.
  const ePoint3 h = frame.getInverseMatrix().transformPoint(hit);
  const ePoint3 e0 = p[1] - p[0], e1 = p[2] - p[0], e2 = h - p[0];
  const float d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1), d20 = dot(e2, e0), d21 = dot(e2, e1);
  const float denominator = d00 * d11 - d01 * d01;
  if (denominator == 0) return hit;
  // These are barycentric coordinates of the hit projected onto the triangle's plane. A hit at
  // p[1] makes e2 equal e0, giving v=1 and w=0. A zero denominator means collinear corners, and
  // the flat hit is returned.
  const float v = (d11 * d20 - d01 * d21) / denominator;
  const float w = (d00 * d21 - d01 * d20) / denominator;
  const float weights[3] = {1 - v - w, v, w};
  return frame.transformPoint(pnTrianglePoint(p, n, weights));
}

void eSnowCameraCtrl::responseTarget(ePoint3* out, const ePoint3& lookAt) {
  eFollowCameraCtrl::responseTarget(out, lookAt);
  // While a roof is being seen through, the follow camera's response target never sinks below the
  // trace point.
  if (_seeThroughTime > 0 && tracePoint.z > out->z) out->z = tracePoint.z;
}
