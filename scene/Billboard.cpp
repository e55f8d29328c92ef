#include "scene/Billboard.h"

#include <cmath>

#include "anim/Ctrl.h"
#include "core/io/Archive.h"
#include "core/math/AxisAngle.h"
#include "render/MatrixStack.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eBillboard, "eBillboard", 0x00008222, &eTransform::typeInfo, plain, eGroup::dispatcher)

eBillboard::eBillboard(const eBillboard& source, eCloner& cloner) : eTransform(source, cloner), _full(source._full) {}

eObject* eBillboard::clone(eCloner& cloner) { return new eBillboard(*this, cloner); }

void eBillboard::serialize(eArchive& ar) {
  eTransform::serialize(ar);
  if (ar.version() >= 87)
    ar.serialize(_full);
  else if (ar.isLoading())
    _full = 0;
}

// Unlike a plain transform: no controller, no collision box, and the previous
// world and world-changed bit stay as they are.
void eBillboard::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  if (isDebugKeyOn('R')) {
    eTransform::update(ctx, dt, time, parentWorld, parentChanged);
    return;
  }
  _local.rotation = eQuat::identity();
  _world = parentWorld ? _local * *parentWorld : _local;
  if (eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr)
    _world.rotation = _full ? observer->getFacingRotation() : observer->getBillboardRotation();
  const eQuat parentRotation = parentWorld ? parentWorld->rotation : eQuat::identity();
  _local.rotation.setProduct(_world.rotation, parentRotation.conjugate());
  markBoundDirty();
  eGroup::update(ctx, dt, time, &_world, true);
}

void eBillboard::applyTransform(eMatrixStack& stack) {
  if (!_full) {
    // From the view matrix: the parents' matrices are not applied twice.
    stack.loadBase();
    stack.multiply(_world);
    return;
  }
  // Keep the eye-space position and size, lie in the screen plane.
  stack.translate(_local.position);
  stack.scale(_local.scale);
  eMatrix4 m = stack.topMatrix();
  const float s = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
  m[0] = m[5] = m[10] = s;
  m[1] = m[2] = m[3] = m[4] = m[6] = m[7] = m[8] = m[9] = m[11] = 0;
  m[15] = 0.9999f;
  stack.load(m, s);
  stack.rotate(eAxisAngle{{1, 0, 0}, 0x4000}.toQuat());
}
