#pragma once
// Shared pieces of the controller tests: tracks made from key lists, a
// controller that counts its evaluations, players with chosen states.
#include <cstdint>
#include <initializer_list>

#include "anim/Animate.h"
#include "anim/AnimState.h"
#include "anim/LeafCtrl.h"
#include "anim/Track.h"

namespace ctrltest {

// The sine and cosine of 45 degrees: the parts of a quarter-turn quaternion.
constexpr float kHalf = 0.70710678f;

struct FloatKeyDef {
  float time, value, in = 0, out = 0;
};

inline eRef<eFloatTrack> floatTrack(std::initializer_list<FloatKeyDef> keys, int32_t before = 0, int32_t after = 0) {
  eRef<eFloatTrack> track = new eFloatTrack;
  track->_outOfRangeBefore = before;
  track->_outOfRangeAfter = after;
  for (const FloatKeyDef& d : keys) {
    eFloatKey k;
    k.time = d.time;
    k.value = d.value;
    k.inTangent = d.in;
    k.outTangent = d.out;
    track->_keys.append(k);
  }
  return track;
}

template <class T>
eKey<T> key(float time, const T& value, const T& in = T{}, const T& out = T{}) {
  eKey<T> k;
  k.time = time;
  k.value = value;
  k.inTangent = in;
  k.outTangent = out;
  return k;
}

// A float controller of a fixed value that counts its evaluations.
class CountingCtrl : public eCtrl<float> {
 public:
  explicit CountingCtrl(float value) : value(value) {}
  float evaluate(float) const override {
    ++calls;
    return value;
  }
  using eCtrl<float>::evaluate;
  float value;
  mutable int32_t calls = 0;
};

// A player with one track per state, playing them oldest first; each newer
// state gets its weight, the in-track times are the tracks' starts.
inline void playStates(eAnimate& p, std::initializer_list<int32_t> tracks, std::initializer_list<float> weights) {
  int32_t most = 0;
  for (int32_t t : tracks) most = t + 1 > most ? t + 1 : most;
  while (p._tracks.count < most) p._tracks.append(new eTrack(eString("t"), 0, 100, LT_REPEAT));
  bool first = true;
  for (int32_t t : tracks) {
    p.play(t, first ? 0 : 10, 0);  // a fade keeps the older states
    first = false;
  }
  const float* w = weights.begin();
  for (eAnimStateLink* l = p.tail(); l; l = l->prev) l->state->w = w != weights.end() ? *w++ : 1;
}

}  // namespace ctrltest
