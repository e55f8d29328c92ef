// The draw context's node-transform loading and its frustum tests.
#include <cmath>

#include "render/DrawContext.h"
#include "render/Observer.h"

void eDrawContext::loadTransform() {
  if (_transform == _loadedTransform) return;
  setCullFace(_transform && _transform->getWorld().scale < 0 ? GL_FRONT : GL_BACK);
  glLoadMatrixf(_stack.top());
  ++_transformLoads;
  _loadedTransform = _transform;
}

// A distance that is not a number passes every comparison as inside.
int32_t eDrawContext::classifySphere(const eSphere& sphere) const {
  if (std::signbit(sphere.radius)) return VF_OUTSIDE;
  if (!_observer) return VF_ISECT;
  const ePoint3 c = _stack.topMatrix().transformPoint(sphere.centre);
  const float r = std::fabs(_stack.getScale()) * sphere.radius;
  bool inside = true;
  for (const ePlane& plane : _observer->_frustum) {
    const float d = plane.distance(c);
    if (d < -r) return VF_OUTSIDE;
    if (d < r) inside = false;
  }
  if (inside) return VF_INSIDE;
  for (const ePlane& plane : _observer->_guardBand)
    if (plane.distance(c) < r) return VF_ISECT;
  return GB_INSIDE;
}

int32_t eDrawContext::classifyBox(const eBox3& box) const {
  if (box.max.x < box.min.x) return VF_OUTSIDE;
  if (!_observer) return VF_ISECT;
  ePoint3 corners[8];
  for (int i = 0; i < 8; ++i) corners[i] = _stack.topMatrix().transformPoint(box.getCorner(i));
  bool crossed[6] = {};
  for (int p = 0; p < 6; ++p) {
    bool in = false, out = false;
    for (int i = 0; i < 8 && !(in && out); ++i) {
      if (_observer->_frustum[p].distance(corners[i]) < 0)
        out = true;
      else
        in = true;
    }
    if (!in) return VF_OUTSIDE;
    crossed[p] = out;
  }
  if (crossed[eObserver::P_NEAR] || crossed[eObserver::P_FAR]) return VF_ISECT;
  for (bool c : crossed)
    if (c) return _frustumClass;
  return VF_INSIDE;
}
