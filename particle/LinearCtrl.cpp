#include "particle/LinearCtrl.h"

#include <cerrno>

#include "core/error.h"
#include "core/io/Archive.h"

E_DEFINE_CLASS(eLinearCtrl, "eLinearCtrl", 0xFFEAAA01, &eObject::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(e3fCtrl, "e3fCtrl", 0xFFEAAA02, &eObject::typeInfo, zeroFilled, noHandler)

static_assert(sizeof(eCurveEditRange) == 24 && sizeof(eLinearCtrl::Segment) == 28 &&
              sizeof(e3fCtrl::Segment) == 32 && sizeof(ePoint4) == 16);

namespace {

// Samples a table holds: the size truncated, at least one. Sizes beyond the
// int32 range (and not-a-number) are held to it before truncating.
int32_t sampleCount(float size) {
  if (!(size >= 1)) return 1;
  return size < 1073741824.0f ? int32_t(size) : 1073741824;
}

// Where a key goes: after every key whose time is not greater.
template <class K>
int32_t insertionIndex(const TArray<K>& keys, float time) {
  int32_t i = 0;
  while (i < keys.count && !(keys.items[i].time > time)) ++i;
  return i;
}

template <class K>
int32_t firstKeyAt(const TArray<K>& keys, float time) {
  for (int32_t i = 0; i < keys.count; ++i)
    if (keys.items[i].time == time) return i;
  return -1;
}

// The segment of n keys for x when neither curve has a rule of its own for
// n: the one ending at the first key from the second on whose time is at
// least x; past the last key, the first segment.
template <class K>
int32_t segmentEndingAtOrAfter(const TArray<K>& keys, float x) {
  for (int32_t i = 1; i < keys.count; ++i)
    if (keys.items[i].time >= x) return i - 1;
  return 0;
}

}  // namespace

// ---- eLinearCtrl

eLinearCtrl::eLinearCtrl() {
  addKey(0, 1);
  addKey(1, 1);
}

void eLinearCtrl::clearKeys() {
  _keys.clear();
  _segments.clear();
}

void eLinearCtrl::removeKey(float time) {
  const int32_t i = firstKeyAt(_keys, time);
  if (i < 0) return;
  _keys.remove(i);
  rebuildSegments();
}

void eLinearCtrl::removeKeyAt(int32_t index) {
  if (index < 0 || index >= _keys.count) return;
  _keys.remove(index);
  rebuildSegments();
}

void eLinearCtrl::makeEqual(const eLinearCtrl& other) {
  if (&other == this) return;
  _editRange = other._editRange;
  _integrated = other._integrated;
  clearKeys();
  for (const Key& key : other._keys) addKey(key.time, key.value);
}

void eLinearCtrl::addKey(float time, float value) {
  for (const Key& key : _keys)
    if (key.value != value) _constant = false;
  const int32_t i = insertionIndex(_keys, time);
  _keys.insertSlot(i);
  _keys.items[i] = Key{time, value};
  rebuildSegments();
}

void eLinearCtrl::rebuildSegments() {
  _segments.clear();
  _segments.reserve(_keys.count);
  float before = 0;
  for (int32_t i = 0; i + 1 < _keys.count; ++i) {
    const Key& a = _keys.items[i];
    const Key& b = _keys.items[i + 1];
    // Two keys at one time would give an infinite slope, and its integral
    // inf x 0 would poison every later integral: the step has slope 0.
    const float slope = b.time == a.time ? 0 : (b.value - a.value) / (b.time - a.time);
    const float intercept = a.value - slope * a.time;
    Segment s{slope, intercept, a.time, b.time, a.time * a.time, 0, before};
    s.integral = slope * (b.time * b.time - s.t0Squared) / 2 + (b.time - a.time) * intercept;
    before += s.integral;
    _segments.append(s);
  }
}

const eLinearCtrl::Segment* eLinearCtrl::segmentAt(float x) const {
  switch (_keys.count) {
    case 0:
    case 1:
      return nullptr;
    case 2:
      return &_segments.items[0];
    case 3:
      return &_segments.items[x > _keys.items[1].time ? 1 : 0];
    default:
      return &_segments.items[segmentEndingAtOrAfter(_keys, x)];
  }
}

float eLinearCtrl::evaluate(float x) const {
  const Segment* s = segmentAt(x);
  return s ? s->slope * x + s->intercept : constantValue();
}

float eLinearCtrl::integrate(float x) const {
  const Segment* s = segmentAt(x);
  if (!s) return constantValue() * (x - (_keys.count > 0 ? _keys.items[0].time : 0));
  return s->slope * (x * x - s->t0Squared) / 2 + (x - s->t0) * s->intercept + s->integralBefore;
}

void eLinearCtrl::bake(float size, bool integrated) {
  const int32_t n = sampleCount(size);
  _integrated = integrated;
  _table.clear();
  _table.setCapacity(n + 2);
  for (int32_t i = 0; i < n; ++i) {
    const float x = float(i) / float(n);
    _table.append(integrated ? integrate(x) : evaluate(x));
  }
  _table.appendRepeated(_table.items[n - 1], 2);
  _tableSize = n;
}

void eLinearCtrl::serialize(eArchive& ar) {
  const int32_t keyCount = ar.serializeCount(_keys, 8);
  for (int32_t i = 0; i < keyCount; ++i) {
    ar.serialize(_keys.items[i].time);
    ar.serialize(_keys.items[i].value);
  }
  // The stored segments and key count are taken from the keys instead:
  // stored ones of another length would send evaluation past the arrays.
  const int32_t segmentCount = ar.serializeCount(_segments, 28);
  for (int32_t i = 0; i < segmentCount; ++i) ar.serializeBytes(&_segments.items[i], 28);
  int32_t numKeys = _keys.count;
  ar.serialize(numKeys);
  ar.serialize(_constant);
  ar.serializeBytes(&_editRange, 24);
  if (ar.isLoading()) rebuildSegments();
  // A curve needs two keys; after a write as after a read.
  if (_keys.count == 0) {
    addKey(0, 1);
    addKey(1, 1);
  } else if (_keys.count == 1) {
    addKey(1, _keys.items[0].value);
  }
  ar.serialize(_tableSize);
  if (ar.isLoading()) {
    // Only the stored samples; the repeats keep a read of any sample safe
    // until the owner bakes again.
    ar.checkCount(_tableSize, 4);
    _table.clear();
    if (_tableSize > 0) {
      _table.setCount(_tableSize);
      ar.serializeBytes(_table.items, 4 * _tableSize);
      _table.appendRepeated(_table.items[_tableSize - 1], 2);
    }
  } else if (_tableSize > 0) {
    ar.serializeBytes(_table.items, 4 * _tableSize);
  }
}

// ---- e3fCtrl

e3fCtrl::e3fCtrl() {
  addKey(0, ePoint3(1, 1, 1));
  addKey(1, ePoint3(1, 1, 1));
}

void e3fCtrl::removeKey(float time) {
  const int32_t i = firstKeyAt(_keys, time);
  if (i < 0) return;
  _keys.remove(i);
  rebuildSegments();
}

void e3fCtrl::addKey(float time, const ePoint3& value) {
  for (const Key& key : _keys)
    if (!(key.value == value)) _constant = false;
  const int32_t i = insertionIndex(_keys, time);
  _keys.insertSlot(i);
  _keys.items[i] = Key{time, value};
  rebuildSegments();
}

void e3fCtrl::rebuildSegments() {
  _segments.clear();
  _segments.reserve(_keys.count);
  for (int32_t i = 0; i + 1 < _keys.count; ++i) {
    const Key& a = _keys.items[i];
    const Key& b = _keys.items[i + 1];
    const float dt = b.time - a.time;
    const ePoint3 d = b.value - a.value;
    const ePoint3 slope = b.time == a.time ? ePoint3(0, 0, 0) : ePoint3(d.x / dt, d.y / dt, d.z / dt);
    _segments.append(Segment{slope, a.value - slope * a.time, a.time, b.time});
  }
}

const e3fCtrl::Segment* e3fCtrl::segmentAt(float x) const {
  switch (_keys.count) {
    case 0:
    case 1:
      return nullptr;
    case 2:
      return &_segments.items[0];
    case 5: {
      const Key* k = _keys.items;
      if (x < k[1].time) return &_segments.items[0];
      if (x < k[2].time) return &_segments.items[1];
      return &_segments.items[x <= k[3].time ? 2 : 3];
    }
    case 3:
      return &_segments.items[x > _keys.items[1].time ? 1 : 0];
    default:
      return &_segments.items[segmentEndingAtOrAfter(_keys, x)];
  }
}

ePoint3 e3fCtrl::evaluate(float x) const {
  if (x > 1) {
    errno = 0;
    E_FATAL("e3fCtrl::evaluate(): %f out of range [0..1]", double(x));
  }
  const Segment* s = segmentAt(x);
  if (!s) return _keys.count > 0 ? _keys.items[0].value : ePoint3(1, 1, 1);
  return s->slope * x + s->intercept;
}

void e3fCtrl::bake(float size) {
  const int32_t n = sampleCount(size);
  _table.clear();
  _table.setCapacity(n + 2);
  for (int32_t i = 0; i < n; ++i) {
    const ePoint3 c = evaluate(float(i) / float(n));
    _table.append(ePoint4(c.x, c.y, c.z, 0));
  }
  _table.appendRepeated(_table.items[n - 1], 2);
  _tableSize = n;
}

void e3fCtrl::serialize(eArchive& ar) {
  const int32_t keyCount = ar.serializeCount(_keys, 16);
  for (int32_t i = 0; i < keyCount; ++i) {
    ar.serialize(_keys.items[i].time);
    ar.serialize(_keys.items[i].value);
  }
  // As the float curve: segments and key count come from the keys.
  const int32_t segmentCount = ar.serializeCount(_segments, 32);
  for (int32_t i = 0; i < segmentCount; ++i) ar.serializeBytes(&_segments.items[i], 32);
  int32_t numKeys = _keys.count;
  ar.serialize(numKeys);
  ar.serialize(_constant);
  ar.serialize(_tableSize);
  if (ar.isLoading()) {
    rebuildSegments();
    ar.checkCount(_tableSize, 16);
    _table.clear();
    if (_tableSize > 0) {
      _table.setCount(_tableSize);
      ar.serializeBytes(_table.items, 16 * _tableSize);
      _table.appendRepeated(_table.items[_tableSize - 1], 2);
    }
  } else if (_tableSize > 0) {
    ar.serializeBytes(_table.items, 16 * _tableSize);
  }
}
