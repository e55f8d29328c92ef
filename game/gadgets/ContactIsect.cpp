#include "game/gadgets/ContactIsect.h"

#include <algorithm>
#include <cmath>

#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Geometry.h"
#include "scene/ShapeNodes.h"

namespace {

uint32_t surfaceBits(eNode* node) {
  const eGeometry* geometry = eKindCast<eGeometry>(node);
  const eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
  return material ? material->_surface.pp : 0;
}

}  // namespace

int32_t eContactIsectAction::onHit(const ePoint3& point) {
  _contactNormal = (_centre - point).normalize();
  _contactPoint = point;
  _contact = _hitNow = true;
  return 0;
}

int32_t eContactIsectAction::onTriHit(const ePoint3& point, eNode* node, int32_t, const float* normal) {
  if (surfaceBits(node) & PP_WATER) {
    _water = _hitNow = true;
    return 1;
  }
  ePoint3 n(normal[0], normal[1], normal[2]);
  if (dot(point - _centre, n) > 0) n = -n;
  _contactNormal = n;
  _contactPoint = point;
  _contact = _hitNow = true;
  return 0;
}

int32_t eContactIsectAction::visitCylNode(eCylNode* node) {
  const bool contactBefore = _contact;
  const bool hitBefore = _hitNow;
  _hitNow = false;
  const int32_t answer = eSphereIsectAction::visitCylNode(node);
  const bool hit = _hitNow;
  _hitNow = hitBefore || hit;
  if (!hit || contactBefore) return answer;
  _contact = false;
  if (!(surfaceBits(node) & PP_DESTROYABLE)) return answer;
  if (_owner) {
    // "destroy" may let the node go while its visit is still on the stack.
    const eRef<eNode> keep = node;
    const eRef<eMsg> destroy = new eMsg(eString("destroy"));
    _owner->send(node, destroy);
  }
  return 0;
}

namespace {

// A shape's visit that reports its own contact: the contact point is placed
// on that shape only when this visit made the contact, and a contact found
// earlier in the query is kept.
template <class Visit, class Touch>
int32_t visitTouching(bool& contact, Visit visit, Touch touch) {
  const bool contactBefore = contact;
  contact = false;
  const int32_t answer = visit();
  if (contact) touch();
  contact |= contactBefore;
  return answer;
}

}  // namespace

int32_t eContactIsectAction::visitSphNode(eSphNode* node) {
  return visitTouching(
      _contact, [&] { return eSphereIsectAction::visitSphNode(node); },
      [&] { touchSphere(_nodeSRP.position, node->_radius); });
}

int32_t eContactIsectAction::visitCollisionCylinder(eQueryGadget* gadget) {
  return visitTouching(
      _contact, [&] { return eSphereIsectAction::visitCollisionCylinder(gadget); },
      [&] {
        ePoint3 at;
        gadget->getPosition(at);
        touchCylinder(at, gadget->getRadius(), gadget->getHeight());
      });
}

int32_t eContactIsectAction::visitCollisionSphere(eQueryGadget* gadget) {
  return visitTouching(
      _contact, [&] { return eSphereIsectAction::visitCollisionSphere(gadget); },
      [&] {
        ePoint3 at;
        gadget->getPosition(at);
        touchSphere(at, gadget->getRadius());
      });
}

void eContactIsectAction::touchSphere(const ePoint3& centre, float radius) {
  ePoint3 out = _centre - centre;
  if (!(out.normalizeLen() > 0)) out = ePoint3(0, 0, 1);  // at the centre: over the top
  _contactNormal = out;
  _contactPoint = centre + out * radius;
}

void eContactIsectAction::touchCylinder(const ePoint3& centre, float radius, float height) {
  const float half = height / 2;
  const ePoint3 d = _centre - centre;
  ePoint3 across(d.x, d.y, 0);
  const float away = across.normalizeLen();
  const float up = std::clamp(d.z, -half, half);
  const ePoint3 cap(0, 0, d.z < 0 ? -1.0f : 1.0f);
  if (away >= radius || std::fabs(d.z) >= half) {
    // Outside: the nearest point of the side, the caps or the rim.
    _contactPoint = centre + (away > radius ? across * radius : ePoint3(d.x, d.y, 0)) + ePoint3(0, 0, up);
    ePoint3 n = _centre - _contactPoint;
    if (!(n.normalizeLen() > 0)) n = std::fabs(d.z) >= half || !(away > 0) ? cap : across;  // on the surface
    _contactNormal = n;
    return;
  }
  // Inside: out through the nearest face, a cap on the axis.
  if (away > 0 && radius - away <= half - std::fabs(d.z)) {
    _contactNormal = across;
    _contactPoint = centre + across * radius + ePoint3(0, 0, d.z);
  } else {
    _contactNormal = cap;
    _contactPoint = ePoint3(_centre.x, _centre.y, centre.z + cap.z * half);
  }
}

int32_t eContactIsectAction::skipNode(eNode* node) {
  _water = false;
  return eSphereIsectAction::skipNode(node);
}
