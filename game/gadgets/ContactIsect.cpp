#include "game/gadgets/ContactIsect.h"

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

int32_t eContactIsectAction::skipNode(eNode* node) {
  _water = false;
  return eSphereIsectAction::skipNode(node);
}
