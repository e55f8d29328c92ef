#pragma once
// The smooth path an NPC follows (eNPCPath, of eNPCPathSegment pieces:
// eNPCSegmentLine and eNPCSegmentArc): circular arcs and straight lines in the
// horizontal plane, chained. The path finder builds an arc leaving along the
// NPC's heading and a line tangent to it toward the next way-point
// (addArcAndLine, in exact trigonometry: a binary-angle quarter turn would put
// a target on the circle inside it; sweeps above 359 degrees dropped to 0; a
// target within 1e-4 of the centre gives only a line; a reference radius <= 0
// gives factor 0.9). The movement controllers ask for the point, end,
// direction, length and speed factor at the distance travelled; isWalkable and
// the debug polyline draw complete it. Points carry z = 0: callers put them on
// the ground.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"

class eDrawContext;
class eNPCMap;

class eNPCPathSegment : public eRefCounter {
  E_DECLARE_CLASS(eNPCPathSegment);

 public:
  // Length, speed factor, direction.
  void serialize(eArchive& ar) override;
  // The point at a distance from the piece's start; the origin here.
  virtual ePoint3 getPointAt(float distance) const;

  float _length = 0;
  // The fraction of full speed to take the piece at.
  float _speedFactor = 1;
  // A line's unit direction; zero for arcs.
  ePoint3 _direction;
};

class eNPCSegmentLine : public eNPCPathSegment {
  E_DECLARE_CLASS(eNPCSegmentLine);

 public:
  eNPCSegmentLine() = default;
  eNPCSegmentLine(const ePoint3& from, const ePoint3& to);
  // The segment's record, then from and to.
  void serialize(eArchive& ar) override;
  // Interpolated by distance / length; from on a line of length 0.
  ePoint3 getPointAt(float distance) const override;

  ePoint3 _from;
  ePoint3 _to;
};

class eNPCSegmentArc : public eNPCPathSegment {
  E_DECLARE_CLASS(eNPCSegmentArc);

 public:
  eNPCSegmentArc() = default;
  // Angles in radians; turnSign +1 turns counter-clockwise. The speed factor
  // is held to 1, then scaled by 0.9: no arc is taken at full speed.
  eNPCSegmentArc(const ePoint3& centre, float startAngle, float sweep, float radius, float turnSign,
                 float speedFactor);
  // The segment's record, then centre, start angle, radius, turn sign.
  void serialize(eArchive& ar) override;
  // On the circle at the start angle plus the distance's angle (binary
  // units truncated, low 16 bits).
  ePoint3 getPointAt(float distance) const override;

  ePoint3 _centre;
  // Binary units, 65536 to the turn.
  int32_t _startAngle = 0;
  float _radius = 0;
  float _turnSign = 1;
};

class eNPCPath : public eRefCounter {
  E_DECLARE_CLASS(eNPCPath);

 public:
  // The segment count, then each segment as an object reference; a null one
  // is fatal, naming the archive.
  void serialize(eArchive& ar) override;

  // The point at a distance along the path: 0 when it lies on a segment (a
  // distance equal to a segment's length belongs to the next one), 2 and the
  // end point past the end.
  int32_t getPointAt(float distance, ePoint3& point) const;
  // The last segment's point at its length; the origin for an empty path.
  ePoint3 getEndPoint() const;
  // The factor of the first segment at least as long as what remains (a
  // segment's own length still counts as on it); the last segment's past the
  // end, 1 for an empty path.
  float getSpeedFactorAt(float distance) const;
  // The unit direction from the point at the distance (held to length - 2)
  // to the point one further on.
  ePoint3 getDirectionAt(float distance) const;
  float getLength() const;
  // The last segment's direction; zero with fewer than two segments.
  ePoint3 getLastDirection() const;
  int32_t segmentCount() const { return _segments.count; }
  eNPCPathSegment* segmentAt(int32_t i) const { return _segments[i].get(); }

  void addLine(const ePoint3& from, const ePoint3& to);
  // An arc of radius r leaving from along heading, turning by turnSign, and
  // the line tangent to it that ends at to. False, and nothing appended, when
  // to lies inside the circle. Near-full turns (above 359 degrees) are
  // dropped to an arc of length 0; sweep receives the turn's magnitude. The
  // arc's speed factor is r / referenceRadius (0.9 at most; 0.9 for a
  // reference radius <= 0). A target within 1e-4 of the centre gives only a
  // line, of (near) zero length.
  bool addArcAndLine(const ePoint3& from, const ePoint3& heading, const ePoint3& to, float radius,
                     float referenceRadius, float turnSign, float& sweep);
  // For arc-and-line paths: the first segment sampled every half cell, each
  // step a line test of width 0.8 below cost 15, then the second segment as
  // one line. Empty paths are not walkable, one-segment paths always are.
  bool isWalkable(const eNPCMap& map) const;
  // A debug polyline every 8 units (1000 points at most), 32 above the
  // ground of the map's cell under each point (32 off the map or without
  // one), the first point at 16.
  void draw(eDrawContext& ctx, const ePoint3& colour, const eNPCMap* map) const;

 private:
  TArray<eRef<eNPCPathSegment>> _segments;
};
