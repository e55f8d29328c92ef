#pragma once
// Keyed curves: (time, value) keys joined by straight lines, the shape of
// every time-dependent quantity of a particle effect. eLinearCtrl carries a
// float, e3fCtrl a colour. A curve is evaluated directly (the emitter's clock
// does so each frame) or baked once into a table of evenly spaced samples over
// [0, 1) that the per-particle controllers read with integer arithmetic; a
// float curve can bake its running integral instead, which turns a speed
// into a distance. Curves are plain objects embedded by value; a copy owns
// its own keys, segments and table.
//
// Costs: evaluate walks the keys to choose a segment (curves hold a handful
// of keys); bake allocates the table and evaluates once per sample, so it
// belongs to loading, never to a frame.
//
// Both are plain eObjects. New curves hold (0, 1), (1, 1) (white for colour).
// addKey goes after equal times, removeKey takes the first exact time,
// removeKeyAt a place in time order, makeEqual copies a curve's edits; segments
// are rebuilt on every key change, a zero-length one has slope 0. Segment
// choice: two keys the only one, three by the middle key, five (colour only) by
// the inner keys, else the segment ending at the first key from the second at
// or after x, past the last key the first segment. bake samples [0, 1) at N =
// trunc(size) (at least 1) and repeats the last sample twice; the float curve
// bakes integrate (from the first key) on request. A fewer-than-two-key curve
// evaluates as the constant its record completes it to. Records: stored
// segments and key count are read and replaced by those of the keys; a float
// curve of 0 or 1 key gets keys after a read or a write; a loaded table keeps
// its stored samples plus the two repeats. e3fCtrl::evaluate above 1 is fatal
// ("e3fCtrl::evaluate(): %f out of range [0..1]").
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"

// Editing hints: the ranges and grids an editor shows. Nothing evaluates them.
struct eCurveEditRange {
  float timeMin = 0;
  float timeMax = 1;
  float valueMin = -100;
  float valueMax = 100;
  float timeGrid = 1;
  float valueGrid = 10;
};

class eLinearCtrl : public eObject {
  E_DECLARE_CLASS(eLinearCtrl);

 public:
  struct Key {
    float time;
    float value;
  };
  // The line through two consecutive keys, with its integral over [t0, t1]
  // and the integral of every segment before it.
  struct Segment {
    float slope;
    float intercept;
    float t0;
    float t1;
    float t0Squared;
    float integral;
    float integralBefore;
  };

  // The keys (0, 1) and (1, 1): a curve is never evaluated without a segment.
  eLinearCtrl();

  void serialize(eArchive& ar) override;

  void clearKeys();
  // Removes the first key at exactly this time; any other time changes nothing.
  void removeKey(float time);
  // After every key of an equal or earlier time.
  void addKey(float time, float value);
  // The key at this place in time order; a place holding no key changes nothing.
  void removeKeyAt(int32_t index);
  // The other curve's edit range, integral flag and keys (added one by one,
  // so _constant follows the additions); the table is left as it is.
  void makeEqual(const eLinearCtrl& other);
  // Samples at i / N for i < N, N = size truncated (at least 1), then sample
  // N - 1 twice more, so a reader may take entries j and j + 1 for j <= N.
  void bake(float size, bool integrated);

  float evaluate(float x) const;
  // The integral of the curve from the first key to x.
  float integrate(float x) const;
  // The baked curve between samples j and j + 1 at fraction f.
  float sample(int32_t j, float f) const { return (1 - f) * _table.items[j] + f * _table.items[j + 1]; }

  TArray<Key> _keys;  // by time
  TArray<Segment> _segments;
  bool _constant = true;  // no added key ever differed from one before it
  eCurveEditRange _editRange;
  TArray<float> _table;  // _tableSize samples and two repeats of the last
  int32_t _tableSize = 0;
  bool _integrated = false;

 private:
  void rebuildSegments();
  // Null while the curve has fewer than two keys.
  const Segment* segmentAt(float x) const;
  // A curve of fewer than two keys stands for the constant its record completes it to.
  float constantValue() const { return _keys.count > 0 ? _keys.items[0].value : 1; }
};

class e3fCtrl : public eObject {
  E_DECLARE_CLASS(e3fCtrl);

 public:
  struct Key {
    float time;
    ePoint3 value;
  };
  struct Segment {
    ePoint3 slope;
    ePoint3 intercept;
    float t0;
    float t1;
  };

  // The keys (0, white) and (1, white).
  e3fCtrl();

  void serialize(eArchive& ar) override;

  void removeKey(float time);
  void addKey(float time, const ePoint3& value);
  // As the float curve's, into (x, y, z, 0) entries.
  void bake(float size);

  // Fatal above 1: a colour is asked for over a particle's life only.
  ePoint3 evaluate(float x) const;
  // The baked colour between samples j and j + 1 at fraction f.
  ePoint3 sample(int32_t j, float f) const {
    const ePoint4& a = _table.items[j];
    const ePoint4& b = _table.items[j + 1];
    return ePoint3((1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, (1 - f) * a.z + f * b.z);
  }

  TArray<Key> _keys;
  TArray<Segment> _segments;
  bool _constant = true;
  TArray<ePoint4> _table;
  int32_t _tableSize = 0;

 private:
  void rebuildSegments();
  const Segment* segmentAt(float x) const;
};
