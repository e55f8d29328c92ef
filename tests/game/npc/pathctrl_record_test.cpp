// The movement controllers' record from before the gravity switch, made by
// hand: a walker stores the base controller's record alone.
#include <gtest/gtest.h>

#include <cstring>

#include "core/lang/Ref.h"
#include "game/npc/PathCtrl.h"
#include "game/npc/Walk.h"
#include "tests/support/archive_bytes.h"

TEST(PathCtrlRecord, Version66BytesReadBackWithGravityOff) {
  ArchiveBytes b = archiveHeader(66, 2);  // the walker and its name
  const auto putFloat = [&b](float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putInt(b, v);
  };
  putInt(b, 0);  // a new object
  putInt(b, 0xF0010024u);
  putInt(b, 1);  // no owner
  putInt(b, 0);  // a new string: "walk"
  putInt(b, 4);
  for (char c : {'w', 'a', 'l', 'k'}) b.push_back(uint8_t(c));
  putInt(b, 1);  // no path finder
  putInt(b, 3);  // goal: unreachable
  putInt(b, 2);  // turning left
  putFloat(0.5f);
  for (int32_t i = 0; i < 4; ++i) putInt(b, 1);  // no paths, no state, no actor node
  putFloat(45);
  putFloat(0.8f);
  putFloat(0.5f);

  const eRef<eWalk> walk = loadedRef<eWalk>(b, 66);
  ASSERT_NE(nullptr, walk);
  EXPECT_EQ(ePathCtrl::kGoalUnreachable, walk->getGoalState());
  EXPECT_EQ(ePathCtrl::kTurningLeft, walk->getTurnState());
  EXPECT_EQ(0.5f, walk->getSpeedFactor());
  EXPECT_EQ(0.5f, walk->getTimeStep());
  EXPECT_FALSE(walk->usesGravity());
  EXPECT_EQ(nullptr, walk->getPathFinder());
  // Written again at 66 the bytes are the same; 67 adds the switch's byte.
  EXPECT_EQ(b, saved(walk.get(), 66));
  EXPECT_EQ(b.size() + 1, saved(walk.get(), 67).size());
}
