// Level 2's first view: the program run with the level key, read back from
// the frame log's view and from screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// The course's colours as the sun lights them: the floor's green checks,
// the ramp's warm grey stone and the hero's blue.
bool grass(uint32_t c) { return channel(c, 1) - std::max(channel(c, 0), channel(c, 2)) > 30; }
bool stone(uint32_t c) {
  return channel(c, 0) - channel(c, 2) > 12 && channel(c, 1) - channel(c, 2) > 5 && channel(c, 2) > 60 && !grass(c);
}
bool hero(uint32_t c) { return channel(c, 2) - std::max(channel(c, 0), channel(c, 1)) > 100; }

// The pixels of a kind in a row, from x0 up to x1.
template <class Kind>
int32_t count(const eBitmap* b, int32_t y, int32_t x0, int32_t x1, Kind kind) {
  int32_t n = 0;
  for (int32_t x = x0; x < x1; ++x) n += kind(pixel(b, x, y));
  return n;
}

// Level 2 from frame 5 (the M key in frame 3), the stick untouched: the
// hero at its start (0, 160) facing the ramp, the wall far behind it.
TEST_F(GameFlowKeys, LevelTwoOpensOnTheFloorTheHeroAndTheRamp) {
  ASSERT_EQ(runWithKeys("3 50\n4\n", {"-dialog=accept", "-frames=40", "-shot=" + root + "orchard.tga@40"}, "orchard"),
            0)
      << output("orchard");
  // The follow camera at its place, 640 behind the hero's feet and 220 above
  // them, looking down at the point 70 above them: the wall, 720 behind the
  // start, leaves it room.
  std::istringstream in(output("orchard"));
  ePoint3 eye(NAN, NAN, NAN), look(NAN, NAN, NAN);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("frame 40 ") && line.find(" eye ") != std::string::npos)
      std::sscanf(line.c_str() + line.find(" eye "), " eye %f %f %f look %f %f %f", &eye.x, &eye.y, &eye.z, &look.x,
                  &look.y, &look.z);
  EXPECT_EQ(ePoint3(0, -480, 150), eye) << output("orchard");
  EXPECT_EQ(ePoint3(0, 0.9736f, -0.2282f), look);

  eRef<eBitmap> shot = this->shot("orchard.tga");
  ASSERT_EQ(shot->_width, 800);
  ASSERT_EQ(shot->_height, 600);
  // The hero at the centre, small: its blue over a hundred pixels, and less
  // than a fortieth of the window.
  EXPECT_TRUE(hero(pixel(shot, 400, 300))) << std::hex << pixel(shot, 400, 300);
  int32_t heroPixels = 0;
  for (int32_t y = 0; y < 600; ++y) heroPixels += count(shot, y, 0, 800, hero);
  EXPECT_GT(heroPixels, 100);
  EXPECT_LT(heroPixels, 800 * 600 / 40);
  // The floor at the window's foot on either side of it, the ramp's stone
  // on either side of it at the hero's middle.
  EXPECT_GT(count(shot, 560, 0, 200, grass), 150);
  EXPECT_GT(count(shot, 560, 600, 800, grass), 150);
  EXPECT_GT(count(shot, 285, 300, 370, stone), 20);
  EXPECT_GT(count(shot, 285, 430, 500, stone), 20);
}

}  // namespace
