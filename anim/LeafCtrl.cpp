/*
 * Implements the keyframe tracks: per-type sum, difference and scaling helpers, Hermite and Bezier
 * segment interpolation, linear continuation past an end key, and tolerance comparison. evaluate
 * maps the time through the out-of-range mode, finds the left key with findKey, and interpolates
 * toward the next key. serialize moves keys as raw memory images, and reads an extra per-key
 * layout from archives up to version 90.
 */
#include "anim/LeafCtrl.h"

#include <cmath>
#include <string>

#include "anim/BinaryAngle.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/math/AxisAngle.h"
#include "core/math/MathText.h"

E_DEFINE_TEMPLATE_CLASS(eLeafCtrl<eFloatKey>, "eLeafCtrl<eFloatKey>", 0x0000A001, &eCtrl<float>::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eLeafCtrl<ePoint3Key>, "eLeafCtrl<ePoint3Key>", 0x0000A002, &eCtrl<ePoint3>::typeInfo,
                        zeroFilled, noHandler)
E_DEFINE_TEMPLATE_CLASS(eLeafCtrl<eRotationKey>, "eLeafCtrl<eRotationKey>", 0x0000A003, &eCtrl<eQuat>::typeInfo,
                        zeroFilled, noHandler)

int32_t eKeyBase::IC = 0;

namespace {

// Component-wise sums and scaling; rotations are plain four-vectors here.
float plus(float a, float b) { return a + b; }
ePoint3 plus(const ePoint3& a, const ePoint3& b) { return a + b; }
eQuat plus(const eQuat& a, const eQuat& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
float minus(float a, float b) { return a - b; }
ePoint3 minus(const ePoint3& a, const ePoint3& b) { return a - b; }
eQuat minus(const eQuat& a, const eQuat& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
float scaled(float v, float s) { return v * s; }
ePoint3 scaled(const ePoint3& v, float s) { return v * s; }
eQuat scaled(const eQuat& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// Cubic Hermite with unscaled tangents.
template <class T>
T interpolate(const eKey<T>& a, const eKey<T>& b, float u) {
  // Hermite basis weights: u = 0.5 gives 0.5 for each value, 0.125 for a.outTangent and -0.125 for
  // b.inTangent. Tangents are not multiplied by the key span, so they are per whole segment.
  const float u2 = u * u, u3 = u2 * u;
  return plus(plus(scaled(a.value, 2 * u3 - 3 * u2 + 1), scaled(b.value, -2 * u3 + 3 * u2)),
              plus(scaled(a.outTangent, u3 - 2 * u2 + u), scaled(b.inTangent, u3 - u2)));
}

// Rotations: a cubic Bezier of the four control quaternions, made unit length.
eQuat interpolate(const eRotationKey& a, const eRotationKey& b, float u) {
  // Bernstein weights: at u = 0.5 they are 0.125, 0.375, 0.375 and 0.125. A weighted sum of unit
  // quaternions is at most unit length, hence the normalize.
  const float v = 1 - u;
  eQuat q = plus(plus(scaled(a.value, v * v * v), scaled(a.outTangent, 3 * u * v * v)),
                 plus(scaled(b.inTangent, 3 * u * u * v), scaled(b.value, u * u * u)));
  return q.normalize();
}

// The tangent quaternion as a rotation per time unit, turned d time units on.
eQuat rotationStep(eQuat q, float d) {
  // The angle of the normalized tangent is multiplied by d about the same axis, so d = 2 doubles
  // the turn.
  eAxisAngle step;
  step.fromQuat(q.normalize());
  step.angle = truncateAngle(double(d) * step.angle);
  eQuat r = step.toQuat();
  return r.normalize();
}

// Linear continuation from an end key along its tangent.
template <class T>
T extended(const T& value, const T& tangent, float d) {
  return plus(value, scaled(tangent, d));
}
// For rotations the step quaternion is added component-wise to the end value, and the sum is not
// normalized here.
eQuat extended(const eQuat& value, const eQuat& tangent, float d) { return plus(value, rotationStep(tangent, d)); }

// Key values, tangents and constants agree within a tolerance per type.
bool near(float a, float b) { return std::fabs(a - b) < 0.001f; }
// Points compare per axis within 0.01, which is a box rather than a distance. Quaternions compare
// per component within 0.0001, so a unit q and -q are never near.
bool near(const ePoint3& a, const ePoint3& b) {
  return std::fabs(a.x - b.x) <= 0.01f && std::fabs(a.y - b.y) <= 0.01f && std::fabs(a.z - b.z) <= 0.01f;
}
bool near(const eQuat& a, const eQuat& b) {
  return std::fabs(a.x - b.x) <= 0.0001f && std::fabs(a.y - b.y) <= 0.0001f && std::fabs(a.z - b.z) <= 0.0001f &&
         std::fabs(a.w - b.w) <= 0.0001f;
}

template <class T>
constexpr uint32_t kSignatureBase = 0;
template <>
constexpr uint32_t kSignatureBase<float> = 0x02F185BC;
template <>
constexpr uint32_t kSignatureBase<ePoint3> = 0x08D49134;
template <>
constexpr uint32_t kSignatureBase<eQuat> = 0x0BC616F0;

// Marks the reference-table entries of keys in old archives: a back-reference
// to one is refused like one to any entry that is not an object.
const char kOldKeyEntry = 0;

}  // namespace

// The cloner reaches only the base; the modes, the key array and the constant are copied.
template <class K>
eLeafCtrl<K>::eLeafCtrl(const eLeafCtrl& source, eCloner& cloner)
    : eCtrl<T>(source, cloner),
      _outOfRangeBefore(source._outOfRangeBefore),
      _outOfRangeAfter(source._outOfRangeAfter),
      _keys(source._keys),
      _constValue(source._constValue) {}

template <class K>
eObject* eLeafCtrl<K>::clone(eCloner& cloner) {
  return new eLeafCtrl(*this, cloner);
}

template <class K>
int32_t eLeafCtrl<K>::findKey(float time) const {
  // The middle index rounds up, so lo = mid always shrinks the range. With key times 0, 1, 2, 3
  // and time 1.5: mid 2 sets hi to 1, then mid 1 sets lo to 1, and the result is 1.
  int32_t lo = 0, hi = _keys.count - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi + 1) / 2;
    if (time == _keys[mid].time) return mid;
    if (time > _keys[mid].time)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

template <class K>
typename eLeafCtrl<K>::T eLeafCtrl<K>::evaluate(float t) const {
  if (_keys.count == 0) return _constValue;
  const K& first = _keys[0];
  const K& last = _keys[_keys.count - 1];
  if (_keys.count == 1) return first.value;

  // A time equal to the first key's time uses the before mode.
  const int32_t mode = first.time >= t ? _outOfRangeBefore : _outOfRangeAfter;
  const float len = last.time - first.time;
  T offset{};
  const bool wraps = mode == ORT_CYCLE || mode == ORT_LOOP || mode == ORT_PING_PONG || mode == ORT_RELATIVE_REPEAT;
  // All keys at one time leave nothing to wrap into.
  if (wraps && len == 0) return first.value;
  switch (mode) {
    case ORT_CLAMP:
      if (t <= first.time) return first.value;
      if (t >= last.time) return last.value;
      break;
    case ORT_CYCLE:
    case ORT_LOOP: {
      // With keys at 2 and 5 (len 3): t = 0 gives fmod -2, which is shifted to 1, so t becomes 3;
      // t = 8 gives 0, so t becomes 2.
      float f = std::fmod(t - first.time, len);
      if (f < 0) f += len;
      t = first.time + f;
      break;
    }
    case ORT_PING_PONG: {
      // The period is twice the span, forward then back. With keys at 0 and 3, t = 4 maps to 2 and
      // t = 6 maps to 0; f exactly len returns the last key.
      float f = std::fmod(t - first.time, 2 * len);
      if (f < 0) f += 2 * len;
      if (f == len) return last.value;
      t = first.time + (f > len ? 2 * len - f : f);
      break;
    }
    case ORT_LINEAR:
      // Before the first key the distance first.time - t is positive, so the value moves along
      // +inTangent the earlier t is.
      if (t <= first.time) return extended(first.value, first.inTangent, first.time - t);
      if (t >= last.time) return extended(last.value, last.outTangent, t - last.time);
      break;
    case ORT_RELATIVE_REPEAT: {
      // With keys at 0 and 2 holding 10 and 14: t = 5 gives n 2, t 1 and offset 8; t = -1 gives n
      // -1, t 1 and offset -4.
      const float n = std::floor((t - first.time) / len);
      float f = std::fmod(t - first.time, len);
      if (f < 0) f += len;
      t = first.time + f;
      offset = scaled(minus(last.value, first.value), n);
      break;
    }
    default:
      break;
  }

  const int32_t i = findKey(t);
  // After mapping, an index at the last key means t is at or past it, and the last value plus any
  // repeat offset comes back.
  if (i >= _keys.count - 1) return plus(last.value, offset);
  const K& a = _keys[i];
  const K& b = _keys[i + 1];
  // Keys at one time have no span to interpolate over.
  if (b.time == a.time) return plus(a.value, offset);
  return plus(interpolate(a, b, (t - a.time) / (b.time - a.time)), offset);
}

template <class K>
bool eLeafCtrl<K>::isSame(const eCtrlBase* other) const {
  if (other == this) return true;
  // Only tracks of this key type compare. Times must match exactly, values and tangents must be
  // within near, and the constant counts only when there are no keys.
  if (!other || !other->isKindOf(&eLeafCtrl::typeInfo)) return false;
  const eLeafCtrl* o = static_cast<const eLeafCtrl*>(other);
  if (_outOfRangeBefore != o->_outOfRangeBefore || _outOfRangeAfter != o->_outOfRangeAfter ||
      _keys.count != o->_keys.count)
    return false;
  if (_keys.count == 0) return near(_constValue, o->_constValue);
  for (int32_t i = 0; i < _keys.count; ++i) {
    const K& a = _keys[i];
    const K& b = o->_keys[i];
    if (a.time != b.time || !near(a.value, b.value) || !near(a.inTangent, b.inTangent) ||
        !near(a.outTangent, b.outTangent))
      return false;
  }
  return true;
}

template <class K>
uint32_t eLeafCtrl<K>::signature() const {
  const uint32_t before = uint32_t(_outOfRangeBefore);
  // Only the key count, the before mode and the value type enter. Tracks with different keys or
  // after modes can therefore share a signature and still need isSame.
  return ((uint32_t(_keys.count) << 16) + kSignatureBase<T>) | (before << 5) | (before + 0xA001u);
}

template <class K>
void eLeafCtrl<K>::dump(std::ostream& os, int32_t indent) const {
  os << std::string(size_t(indent), ' ') << "[" << this->getTypeInfo()->name << "]";
  if (_keys.count == 0) os << "const value: " << _constValue;
  os << std::endl;
}

template <class K>
void eLeafCtrl<K>::serialize(eArchive& ar) {
  ar.serialize(_outOfRangeBefore);
  ar.serialize(_outOfRangeAfter);
  int32_t n = _keys.count;
  ar.serialize(n);
  if (ar.isLoading()) {
    // Archives up to version 90 wrote each key as an object record of its own.
    const bool oldKeys = ar.version() <= 90;
    // checkCount gets the per-key record size: the key image, plus 8 bytes for the old tag and
    // class id.
    ar.checkCount(n, int32_t(sizeof(K)) + (oldKeys ? 8 : 0));
    _keys.clear();
    _keys.setCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
      K key;
      if (oldKeys) {
        int32_t tag = 0, id = 0;
        ar.serialize(tag);
        ar.serialize(id);
        // The tag and id read above are discarded, but each old key still takes one
        // reference-table entry, marked by kOldKeyEntry's address.
        ar.refTable().addItem(nullptr, &kOldKeyEntry);
      }
      // Keys are raw memory images, which is why Key.h fixes their sizes.
      ar.serializeBytes(&key, int32_t(sizeof(K)));
      _keys.append(key);
    }
  } else {
    // Saving writes the whole key array as one contiguous block of the same images.
    if (n > 0) ar.serializeBytes(_keys.items, n * int32_t(sizeof(K)));
  }
  ar.serializeBytes(&_constValue, int32_t(sizeof(T)));
}

template class eLeafCtrl<eFloatKey>;
template class eLeafCtrl<ePoint3Key>;
template class eLeafCtrl<eRotationKey>;
