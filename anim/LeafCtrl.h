#pragma once
// Keyframe tracks: sorted keys evaluated by Hermite (floats, points) or
// Bezier (rotations) interpolation, with out-of-range modes for times before
// the first and after the last key.
//
// eFloatTrack, ePoint3Track, eRotationTrack; eOutOfRange, findKey. Keys at one
// time, or all keys at one time under a wrapping mode, give the left key's
// value. Archives up to version 90 carry a tag and class id per key and one
// load-table entry per key (an entry of its own kind, so a back-reference to it
// is refused as "not an object").
#include "anim/Ctrl.h"
#include "anim/Key.h"
#include "core/math/SRP.h"

// Out-of-range modes as scene files carry them; any other value uses the time unchanged.
enum eOutOfRange : int32_t {
  ORT_CLAMP = 0,
  ORT_CYCLE = 1,
  ORT_LOOP = 2,  // the same as cycle
  ORT_PING_PONG = 3,
  ORT_LINEAR = 4,
  ORT_RELATIVE_REPEAT = 5,  // cycle, adding the first-to-last change per completed cycle
};

template <class K>
class eLeafCtrl : public eCtrl<typename K::Value> {
  E_DECLARE_CLASS(eLeafCtrl);

 public:
  using T = typename K::Value;

  eLeafCtrl() = default;
  eLeafCtrl(const eLeafCtrl& source, eCloner& cloner);

  using eCtrl<T>::evaluate;
  T evaluate(float time) const override;
  bool isAnimated() const override { return _keys.count > 0; }
  bool isSame(const eCtrlBase* other) const override;
  uint32_t signature() const override;
  void dump(std::ostream& os, int32_t indent) const override;
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  // The last key at or before time (the first one the search meets among
  // keys of equal time); 0 before the first key.
  int32_t findKey(float time) const;

  int32_t _outOfRangeBefore = ORT_CLAMP;  // at or before the first key's time
  int32_t _outOfRangeAfter = ORT_CLAMP;   // after the first key's time
  TArray<K> _keys;
  T _constValue{};  // the value of a track without keys
};

E_DECLARE_TEMPLATE_CLASS(eLeafCtrl<eFloatKey>);
E_DECLARE_TEMPLATE_CLASS(eLeafCtrl<ePoint3Key>);
E_DECLARE_TEMPLATE_CLASS(eLeafCtrl<eRotationKey>);

typedef eLeafCtrl<eFloatKey> eFloatTrack;
typedef eLeafCtrl<ePoint3Key> ePoint3Track;
typedef eLeafCtrl<eRotationKey> eRotationTrack;
