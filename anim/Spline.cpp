#include "anim/Spline.h"

#include <cmath>

#include "core/io/Archive.h"

E_DEFINE_CLASS(eSpline3D, "eSpline3D", 0x64716E01, &eRefCounter::typeInfo, zeroFilled, noHandler)

namespace {

// The segment that holds t in (0, 1) or at 1, and the segment parameter u
// there. The index never leaves the knot list, however t * m rounds.
struct Segment {
  int32_t i;
  float u;
};

Segment segmentAt(float t, int32_t n) {
  const int32_t m = n - 1;
  if (t == 1) return {n - 2, 1};
  int32_t i = int32_t(t * float(m));
  if (i > n - 2) i = n - 2;
  return {i, (t - float(i) / float(m)) / (1.0f / float(m))};
}

}  // namespace

ePoint3 eSpline3D::getPoint(float t) const {
  const int32_t n = _knots.count;
  if (n == 0) return {};
  if (n == 1) return _knots[0].position;
  if (std::isnan(t)) t = 0;
  if (t <= 0) return _knots[0].position + getTangent(t) * t;
  if (t >= 1) return _knots[n - 1].position + getTangent(t) * (t - 1);
  const Segment s = segmentAt(t, n);
  const eSplineKnot& a = _knots[s.i];
  const eSplineKnot& d = _knots[s.i + 1];
  const float u = s.u, v = 1 - u;
  return a.position * (v * v * v) + a.outHandle * (3 * u * v * v) + d.inHandle * (3 * u * u * v) +
         d.position * (u * u * u);
}

ePoint3 eSpline3D::getTangent(float t) const {
  const int32_t n = _knots.count;
  if (n < 2) return {};
  if (!(t > 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  const Segment s = segmentAt(t, n);
  const eSplineKnot& a = _knots[s.i];
  const eSplineKnot& d = _knots[s.i + 1];
  const float u = s.u, v = 1 - u;
  return a.position * (-3 * v * v) + a.outHandle * (3 * (1 - 4 * u + 3 * u * u)) + d.inHandle * (6 * u - 9 * u * u) +
         d.position * (3 * u * u);
}

void eSpline3D::computeLength() {
  // Summed in double: 9999 short chords would lose a few hundredths in float.
  ePoint3 q = getPoint(0);
  double sum = 0;
  for (int32_t i = 1; i < 10000; ++i) {
    const ePoint3 p = getPoint(float(i) / 10000);
    sum += (p - q).length();
    q = p;
  }
  _length = float(sum);
}

void eSpline3D::addKnot(const ePoint3& position, const ePoint3& inHandle, const ePoint3& outHandle,
                        const eString& tag) {
  _knots.append({position, outHandle, inHandle, tag});
}

void eSpline3D::getBox(eBox3& box) const {
  box = eBox3::emptyBox();
  for (const eSplineKnot& k : _knots) box.merge({k.position, k.position});
}

// Knots: position, in handle, out handle (the handles in the opposite of the
// field order), tag; then the length.
void eSpline3D::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  int32_t n = _knots.count;
  ar.serialize(n);
  if (loading) {
    _knots.clear();
    ar.checkCount(n, kKnotRecordMinimum);
    _knots.setCapacity(n);
  }
  for (int32_t i = 0; i < n; ++i) {
    if (loading) new (_knots.addSlot()) eSplineKnot();
    eSplineKnot& k = _knots[i];
    ar.serialize(k.position);
    ar.serialize(k.inHandle);
    ar.serialize(k.outHandle);
    ar.serializeString(k.tag);
  }
  ar.serialize(_length);
}
