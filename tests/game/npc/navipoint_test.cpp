#include <gtest/gtest.h>

#include <cstring>

#include "core/lang/Cloner.h"
#include "game/npc/NaviPoint.h"
#include "tests/support/archive_bytes.h"

namespace {

eSRP naviPointPlace(float x, float y, float z) {
  eSRP s = eSRP::identity();
  s.position = ePoint3(x, y, z);
  return s;
}

}  // namespace

// A navigation point's record is a plain transform's: the same bytes but for
// the class id, and it reads back as a navigation point with its place.
TEST(NaviPointTest, ArchiveRecordIsATransformsAndReadsBack) {
  eRef<eNaviPoint> point = new eNaviPoint(eString("out"), nullptr);
  point->setLocal(naviPointPlace(1, -2, 30));
  eRef<eTransform> plain = new eTransform(eString("out"), nullptr);
  plain->setLocal(naviPointPlace(1, -2, 30));
  plain->setFlags(point->getFlags());  // a point draws in the third pass

  const ArchiveBytes a = saved(point.get());
  ArchiveBytes b = saved(plain.get());
  ASSERT_EQ(a.size(), b.size());
  uint32_t pointId = 0xFACEFACE, plainId = eTransform::typeInfo.id;
  int swapped = 0;
  for (size_t i = 0; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], &plainId, 4) == 0) {
      std::memcpy(&b[i], &pointId, 4);
      ++swapped;
    }
  EXPECT_EQ(swapped, 1);
  EXPECT_EQ(a, b);

  eRef<eNaviPoint> back = loadedRef<eNaviPoint>(a);
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->getName().c_str(), "out");
  EXPECT_EQ(back->getLocal().position, ePoint3(1, -2, 30));
}

// A carrier finds its exit point by type below a bone, and the point's world
// position is the bone's place moved by the point's own; a clone stays one.
TEST(NaviPointTest, FoundByTypeUnderABoneWithItsWorldPlace) {
  eRef<eGroup> carrier = new eGroup(eString("cart"), nullptr);
  eTransform* bone = new eTransform(eString("seat"), carrier.get());
  bone->setLocal(naviPointPlace(100, 0, 10));
  eNaviPoint* point = new eNaviPoint(eString("exit"), bone);
  point->setLocal(naviPointPlace(0, 50, 0));
  bone->computeWorld();
  point->computeWorld();

  EXPECT_EQ(carrier->findNodeByType(&eNaviPoint::typeInfo), point);
  EXPECT_EQ(bone->findNodeByType(&eNaviPoint::typeInfo), point);
  EXPECT_EQ(point->getWorld().position, ePoint3(100, 50, 10));

  eCloner cloner(1);
  eRef<eGroup> copy = static_cast<eGroup*>(cloner.clone(carrier.get()));
  eNode* copied = copy->findNodeByType(&eNaviPoint::typeInfo);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, point);
  EXPECT_TRUE(copied->isKindOf(&eNaviPoint::typeInfo));
  EXPECT_EQ(static_cast<eNaviPoint*>(copied)->getLocal().position, ePoint3(0, 50, 0));
}
