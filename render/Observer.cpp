#include "render/Observer.h"

#include <cmath>

#include "anim/Ctrl.h"
#include "core/math/AxisAngle.h"

eObserver* (*getApplicationObserver)() = nullptr;

eObserver::eObserver() = default;
eObserver::~eObserver() = default;

void eObserver::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  _flags &= ~(NF_BILLBOARD_VALID | NF_FACING_VALID);
  eTransform::update(ctx, dt, time, parentWorld, parentChanged);
}

const eQuat& eObserver::getBillboardRotation() {
  if (!(_flags & NF_BILLBOARD_VALID)) {
    const ePoint3 r = _local.rotation.rotate({1, 0, 0});
    const int32_t angle = int32_t(std::atan2(r.x, r.y) * kRadiansToBinary) + 16384;
    _billboardRotation = eAxisAngle{{0, 0, 1}, angle}.toQuat();
    _flags |= NF_BILLBOARD_VALID;
  }
  return _billboardRotation;
}

const eQuat& eObserver::getFacingRotation() {
  if (!(_flags & NF_FACING_VALID)) {
    _facingRotation.setProduct(eAxisAngle{{1, 0, 0}, 16384}.toQuat(), _local.rotation);
    _flags |= NF_FACING_VALID;
  }
  return _facingRotation;
}
