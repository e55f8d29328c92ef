#pragma once
// The enemies' ground probe (eGroundTest): a node holding a vertical cylinder
// (its shape, in world coordinates) and a collision box around it that reaches
// 100000 units below, so the broad phase lists everything under and around the
// probe. It answers where the ground under the probe is (traceGround) and
// whether the cylinder touches anything (testCollision), never counting the
// node it hangs under (the enemy). Queries pass over the probe itself. A loaded
// probe without a shape is refused.
#include "collision/Shapes.h"
#include "scene/Node.h"

class eGroundTest : public eNode {
  E_DECLARE_CLASS(eGroundTest);

 public:
  // How far below the shape the probe's box and its ground trace reach.
  static constexpr float kDepth = 100000;

  // A probe named "ground test" of radius and height 10.
  eGroundTest();
  eGroundTest(const eString& name, float radius, float height);
  eGroundTest(const eGroundTest& source, eCloner& cloner);

  // The node's record, then the shape as an object reference.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  void setSize(float radius, float height);
  // Puts the shape's base (its bottom centre) at the point.
  void setPosition(float x, float y, float z);
  void move(float dx, float dy, float dz);
  // The shape's centre.
  const ePoint3& getPosition() const { return _shape->_position; }
  // Makes the probe's collision box (the broad phase lists its overlaps).
  void createALBox();
  // The highest ground under the shape's base, water left out: true and its
  // height in z when there is one; z is left alone otherwise.
  bool traceGround(float& z);
  // Whether the cylinder touches anything its box overlaps.
  bool testCollision();

  eRef<eCylinderShape> _shape;

 private:
  // The shape's box reaching kDepth further down.
  eBox3 columnBox() const;
  void refitBox();
};
