#pragma once
// Piecewise cubic Bezier curves (eSpline3D) through tagged knots (eSplineKnot:
// position, out handle, in handle, tag; the record stores the in handle before
// the out handle). The global parameter t runs from 0 (first knot) to 1 (last
// knot), each segment taking an equal share; outside [0, 1] the curve goes on
// as a straight line along its end tangent, whose length is per unit of the
// segment parameter. computeLength sums 9999 chords. Fewer than two knots: the
// knot (or the origin) and a zero tangent; a parameter that is no number counts
// as 0.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Box3.h"

class eDrawContext;

struct eSplineKnot {
  ePoint3 position;
  ePoint3 outHandle;  // second control point of the segment that starts here
  ePoint3 inHandle;   // third control point of the segment that ends here
  eString tag;        // empty for untagged knots
};

template <>
struct eRelocatable<eSplineKnot> : std::true_type {};

class eSpline3D : public eRefCounter {
  E_DECLARE_CLASS(eSpline3D);

 public:
  // Knot records hold at least three points and a string entry.
  static constexpr int32_t kKnotRecordMinimum = 40;

  // The curve needs two knots: with one the queries answer that knot and a
  // zero tangent, with none the origin. A parameter that is not a number
  // counts as 0.
  ePoint3 getPoint(float t) const;
  // The derivative by the segment parameter; t is clamped to [0, 1].
  ePoint3 getTangent(float t) const;
  // The arc length over 9999 chords, into _length.
  void computeLength();
  // Note the order: the in handle comes first.
  void addKnot(const ePoint3& position, const ePoint3& inHandle, const ePoint3& outHandle, const eString& tag);
  // The knot positions only, handles left out; empty without knots.
  void getBox(eBox3& box) const;
  // Debug drawing in the current colour and matrix: the curve, tangent
  // arrows at every tenth of t, the tags at their knots.
  void draw(eDrawContext& context) const;
  void serialize(eArchive& ar) override;

  TArray<eSplineKnot> _knots;
  float _length = 0;  // as stored; computeLength recomputes it
};
