// The draw context's node-transform loading and its frustum tests.
#include <cmath>
#include <cstring>
#include <limits>

#include "render/DrawContext.h"
#include "render/Observer.h"

void eDrawContext::loadTransform() {
  if (_transform == _loadedTransform) return;
  setCullFace(_transform && _transform->getWorld().scale < 0 ? GL_FRONT : GL_BACK);
  glLoadMatrixf(_stack.top());
  ++_transformLoads;
  _loadedTransform = _transform;
}

namespace {

// A plane n·q + w over eye-space points q = M·v is (Mᵀn)·v + (n·t + w) over
// the points v it was given in, t being M's translation.
void carry(const float* m, const ePlane& p, float& x, float& y, float& z, float& w) {
  x = p.x * m[0] + p.y * m[1] + p.z * m[2];
  y = p.x * m[4] + p.y * m[5] + p.z * m[6];
  z = p.x * m[8] + p.y * m[9] + p.z * m[10];
  w = p.x * m[12] + p.y * m[13] + p.z * m[14] + p.w;
}

}  // namespace

// Sixteen products per plane, once per matrix the stack top takes, in place
// of a matrix product per sphere and eight per box.
const eDrawContext::LocalPlanes& eDrawContext::deriveLocalPlanes() const {
  LocalPlanes& p = _localPlanes[_stack.depth()];
  const float* m = _stack.top();
  for (int i = 0; i < 6; ++i) {
    carry(m, _observer->_frustum[i], p.x[i], p.y[i], p.z[i], p.w[i]);
    p.ax[i] = std::fabs(p.x[i]);
    p.ay[i] = std::fabs(p.y[i]);
    p.az[i] = std::fabs(p.z[i]);
  }
  for (int i = 6; i < 8; ++i) {
    p.x[i] = p.y[i] = p.z[i] = p.ax[i] = p.ay[i] = p.az[i] = 0;
    p.w[i] = std::numeric_limits<float>::infinity();
  }
  for (int i = 0; i < 4; ++i) carry(m, _observer->_guardBand[i], p.gx[i], p.gy[i], p.gz[i], p.gw[i]);
  p.stackSerial = _stack.serial();
  p.observerSerial = _observer->_planeSerial;
  return p;
}

// Inline in the tests below: their callers test thousands of volumes under one top.
inline const eDrawContext::LocalPlanes& eDrawContext::localPlanes() const {
  const LocalPlanes& p = _localPlanes[_stack.depth()];
  if (p.stackSerial == _stack.serial() && p.observerSerial == _observer->_planeSerial) return p;
  return deriveLocalPlanes();
}

namespace {

// Four planes' values at once, in vector registers.
using Lanes = float __attribute__((vector_size(16)));
using LaneMasks = int32_t __attribute__((vector_size(16)));

Lanes lanes(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool any(LaneMasks m) {
  m |= __builtin_shufflevector(m, m, 2, 3, 0, 1);
  m |= __builtin_shufflevector(m, m, 1, 0, 3, 2);
  return m[0] != 0;
}

// The plane distances of a point, four planes from first on.
Lanes distances(const float* x, const float* y, const float* z, const float* w, const ePoint3& c) {
  return lanes(x) * c.x + lanes(y) * c.y + lanes(z) * c.z + lanes(w);
}

}  // namespace

// A distance that is not a number passes every comparison as inside. All
// planes are computed without branching: the answer is the same as stopping
// at the first plane that rejects, and random volumes defeat branch predictors.
int32_t eDrawContext::classifySphere(const eSphere& sphere) const {
  if (std::signbit(sphere.radius)) return VF_OUTSIDE;
  if (!_observer) return VF_ISECT;
  const LocalPlanes& p = localPlanes();
  const ePoint3& c = sphere.centre;
  const float r = std::fabs(_stack.getScale()) * sphere.radius;
  const Lanes low = distances(p.x, p.y, p.z, p.w, c), high = distances(p.x + 4, p.y + 4, p.z + 4, p.w + 4, c);
  if (any((low < -r) | (high < -r))) return VF_OUTSIDE;
  if (!any((low < r) | (high < r))) return VF_INSIDE;
  // The guard band only for the spheres that cross a frustum plane.
  return any(distances(p.gx, p.gy, p.gz, p.gw, c) < r) ? VF_ISECT : GB_INSIDE;
}

// The box as centre and extent: over its corners a plane's distance ranges
// over the centre's distance plus or minus the extent's reach along the
// normal, so one corner lies inside (d >= 0) when the top of that range
// does and one outside (d < 0) when its bottom does.
int32_t eDrawContext::classifyBox(const eBox3& box) const {
  if (box.max.x < box.min.x) return VF_OUTSIDE;
  if (!_observer) return VF_ISECT;
  static constexpr int kDepthPlane[8] = {0, 0, 0, 0, 1, 1, 0, 0};  // near and far
  const LocalPlanes& p = localPlanes();
  // Halves first: a box spanning most of the float range keeps a finite
  // extent. Corners are corners whichever way round min and max are.
  const ePoint3 c = box.min * 0.5f + box.max * 0.5f;
  const ePoint3 e(std::fabs(box.max.x * 0.5f - box.min.x * 0.5f), std::fabs(box.max.y * 0.5f - box.min.y * 0.5f),
                  std::fabs(box.max.z * 0.5f - box.min.z * 0.5f));
  int outside = 0, crossed = 0, depthCrossed = 0;
  for (int i = 0; i < 8; ++i) {
    const float d = p.x[i] * c.x + p.y[i] * c.y + p.z[i] * c.z + p.w[i];
    const float reach = p.ax[i] * e.x + p.ay[i] * e.y + p.az[i] * e.z;
    const int out = d - reach < 0;
    outside |= d + reach < 0;
    crossed |= out;
    depthCrossed |= out & kDepthPlane[i];
  }
  if (outside) return VF_OUTSIDE;
  if (depthCrossed) return VF_ISECT;
  return crossed ? _frustumClass : VF_INSIDE;
}
