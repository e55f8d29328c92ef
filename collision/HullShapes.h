#pragma once
// Collision volumes described in the node tree: an upright cylinder
// (eSCylinder, setSize) and the hero's hull (eHShape), a stack of three
// truncated cones standing on a bottom point, filled by the edit sequence
// beginEdit, setBottom, setSection 0 to 2, endEdit; the largest radius the hull
// ever had is kept and sizes its box, grown by 2 on every side. They are leaves
// under the node whose volume they describe, drawn only as wire frames (the
// cylinder always, in the current colour; the hull in red under debug key '[',
// at world size under a scaled actor), and hidden from every traversal and
// query (both answer every visitor with 0 without a visit), so the hero's own
// hull never collides with anything. Neither adds to the archive form: both
// archive as plain geometry, and dimensions exist only at run time (a loaded
// hull is unedited, section count -1).
#include <cstdint>

#include "scene/Geometry.h"

class eSCylinder : public eGeometry {
  E_DECLARE_CLASS(eSCylinder);

 public:
  eSCylinder();

  void setSize(float radius, float height) {
    _radius = radius;
    _height = height;
  }

  // The node's own update only: no collision box is kept for the shape.
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  void innerDraw(eDrawContext& context) override;
  int32_t accept(eNodeVisitor* visitor) override;
  const eBox3& computeBox() override;

  // The axis is the node's +z; the base disc lies at z = 0.
  float _radius = 0;
  float _height = 0;
};

class eHShape : public eGeometry {
  E_DECLARE_CLASS(eHShape);

 public:
  static constexpr int32_t kSections = 3;

  eHShape();

  // The edit sequence, always run whole: beginEdit, setBottom, setSection
  // 0 to 2, endEdit. The bases and the box are stale in between.
  void beginEdit();
  void setBottom(float height, float radius);
  // radius: at the top of the section; the section widens or narrows to it
  // from the radius below.
  void setSection(int32_t i, float radius, float height);
  void endEdit();

  float getTotalHeight() const { return _bottomHeight + _heights[0] + _heights[1] + _heights[2]; }
  // The largest radius the hull ever had: a rebuild never lowers it.
  float getMaxRadius() const { return _maxRadius; }
  float getSectionHeight(int32_t i) const { return _heights[i]; }
  float getSectionLowerRadius(int32_t i) const { return i == 0 ? _bottomRadius : _radii[i - 1]; }
  float getSectionUpperRadius(int32_t i) const { return _radii[i]; }
  // Where section i of a hull standing at point begins (after endEdit).
  ePoint3 getSectionBase(const ePoint3& point, int32_t i) const { return point + ePoint3(0, 0, _bases[i]); }
  int32_t getSectionCount() const { return _sectionCount; }
  bool isEditing() const { return _editing; }

  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  // Only while the debug key '[' is on, at world size under a scaled actor.
  void innerDraw(eDrawContext& context) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  // The hull's box grown by 2 on every side, around the largest radius.
  const eBox3& computeBox() override;

 private:
  float _bottomHeight = 0;  // the lowest point above the node origin
  float _heights[kSections] = {};
  float _bottomRadius = 0;
  float _radii[kSections] = {};
  float _bases[kSections] = {};
  int32_t _sectionCount = -1;  // 3 once edited
  bool _editing = false;
  float _maxRadius = -1;
};
