// The archived collision shapes: their boxes and their records.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/Shapes.h"
#include "tests/support/archive_bytes.h"

namespace {

// Fills a box from the shape and checks that getBox hands back the same pointer it was given, so
// callers can chain on it.
eBox3 boxOf(const ePrimitive& p) {
  eBox3 box;
  EXPECT_EQ(&box, p.getBox(&box));
  return box;
}

TEST(ShapesTest, BoxesIgnoreTheRotation) {
  const eCylinderShape cylinder(10, 10);
  EXPECT_EQ(ePoint3(-10, -10, -5), boxOf(cylinder).min);
  EXPECT_EQ(ePoint3(10, 10, 5), boxOf(cylinder).max);
  // The box is centred on the position, with the full radius sideways and half the height up and
  // down: x 1±2, y 2±2, z 3±3. The half-turn about y that follows leaves this box unchanged.
  eCylinderShape moved(2, 6, ePoint3(1, 2, 3));
  moved._rotation = eQuat(0, std::sin(0.5f), 0, std::cos(0.5f));
  EXPECT_EQ(ePoint3(-1, 0, 0), boxOf(moved).min);
  EXPECT_EQ(ePoint3(3, 4, 6), boxOf(moved).max);
  ePoint3 centre;
  moved.getBoxCentre(&centre);
  EXPECT_EQ(ePoint3(1, 2, 3), centre);

  eOBoxShape box;
  box._centre = ePoint3(1, 1, 1);
  // _size holds full extents, so the box is the centre ± half the size, (1,1,1) ± (1,2,3). The
  // rotation about z is ignored.
  box._size = ePoint3(2, 4, 6);
  box._rotation = eQuat(0, 0, std::sin(0.4f), std::cos(0.4f));
  EXPECT_EQ(ePoint3(0, -1, -2), boxOf(box).min);
  EXPECT_EQ(ePoint3(2, 3, 4), boxOf(box).max);

  eSphereShape sphere;
  sphere._centre = ePoint3(5, 0, -5);
  sphere._radius = 2;
  EXPECT_EQ(ePoint3(3, -2, -7), boxOf(sphere).min);
  EXPECT_EQ(ePoint3(7, 2, -3), boxOf(sphere).max);
}

TEST(ShapesTest, RecordsRoundTripAtTheirSizes) {
  eRef<eRefCounter> plain = new eRefCounter;
  // Bytes of a bare base record, subtracted below so only each shape's own fields are counted.
  const size_t empty = saved(plain).size();

  eRef<eCylinderShape> cylinder = new eCylinderShape(3, 8, ePoint3(1, 2, 3));
  cylinder->_rotation = eQuat(0.5f, 0.5f, 0.5f, 0.5f);
  const ArchiveBytes c = saved(cylinder);
  // 36 bytes leaves room for nine 4-byte values: position 3, rotation 4, radius and height.
  EXPECT_EQ(36u, c.size() - empty);
  // Position first, the height last.
  float first, last;
  // The shape's data starts right after the base record's bytes, so position.x is read there.
  std::memcpy(&first, &c[empty], 4);
  std::memcpy(&last, &c[c.size() - 4], 4);
  EXPECT_EQ(1, first);
  EXPECT_EQ(8, last);
  eRef<eCylinderShape> cback = loadedRef<eCylinderShape>(c);
  ASSERT_NE(nullptr, cback.get());
  EXPECT_EQ(3, cback->_radius);
  EXPECT_EQ(8, cback->_height);
  EXPECT_EQ(ePoint3(1, 2, 3), cback->_position);
  EXPECT_EQ(cylinder->_rotation, cback->_rotation);

  eRef<eOBoxShape> box = new eOBoxShape;
  box->_centre = ePoint3(1, 2, 3);
  box->_size = ePoint3(4, 5, 6);
  box->_rotation = eQuat(0, 0, 0.6f, 0.8f);
  const ArchiveBytes b = saved(box);
  // 40 bytes: centre 3, size 3 and rotation 4 values.
  EXPECT_EQ(40u, b.size() - empty);
  eRef<eOBoxShape> bback = loadedRef<eOBoxShape>(b);
  ASSERT_NE(nullptr, bback.get());
  EXPECT_EQ(box->_centre, bback->_centre);
  EXPECT_EQ(box->_size, bback->_size);
  EXPECT_EQ(box->_rotation, bback->_rotation);

  eRef<eSphereShape> sphere = new eSphereShape;
  sphere->_centre = ePoint3(-1, -2, -3);
  sphere->_radius = 7;
  const ArchiveBytes s = saved(sphere);
  // 16 bytes: centre 3 and radius, with the radius written last.
  EXPECT_EQ(16u, s.size() - empty);
  std::memcpy(&last, &s[s.size() - 4], 4);
  EXPECT_EQ(7, last);
  eRef<eSphereShape> sback = loadedRef<eSphereShape>(s);
  ASSERT_NE(nullptr, sback.get());
  EXPECT_EQ(sphere->_centre, sback->_centre);
  EXPECT_EQ(7, sback->_radius);
}

}  // namespace
