// The orchard's west side played by the program under a scripted pad: the
// keeper's zones, touch post, bell, vibration and aiming arm, the morphing
// box, the lantern and the cart read back from the frame log, the glade's
// lamp, glow and fog from a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "tests/zib2/demo_run_fixture.h"
#include "tools/OrchardExtras.h"

namespace {

// The keeper's entry: " keeper STATE zones Z touches T bells B heard H
// visits V arm YAW PITCH vibrate ON".
struct Keeper {
  bool found = false;
  std::string state, vibrate;
  float zones = NAN, touches = NAN, bells = NAN, heard = NAN, visits = NAN, yaw = NAN, pitch = NAN;
};

Keeper keeperIn(const std::string& line) {
  Keeper k;
  const size_t at = line.find(" keeper ");
  if (at == std::string::npos) return k;
  char state[32] = {}, vibrate[8] = {};
  k.found = std::sscanf(line.c_str() + at,
                        " keeper %31s zones %f touches %f bells %f heard %f visits %f arm %f %f vibrate %7s", state,
                        &k.zones, &k.touches, &k.bells, &k.heard, &k.visits, &k.yaw, &k.pitch, vibrate) == 9;
  k.state = state;
  k.vibrate = vibrate;
  return k;
}

ePoint3 heroIn(const std::string& line) {
  ePoint3 p(NAN, NAN, NAN);
  std::sscanf(line.c_str(), "frame %*d hero %f %f %f", &p.x, &p.y, &p.z);
  return p;
}

// The text after the key up to the next key of the log (" eye ").
std::string entry(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + " ");
  if (at == std::string::npos) return "";
  const size_t end = line.find(" eye ", at);
  return line.substr(at + key.size() + 2, end == std::string::npos ? std::string::npos : end - at - key.size() - 2);
}

// The first frame whose keeper entry passes the test, or 0.
template <class Test>
int firstKeeper(const std::map<int, std::string>& lines, Test test) {
  for (const auto& [frame, line] : lines)
    if (test(keeperIn(line))) return frame;
  return 0;
}

// The pad's script: the stick pushed forward and a little right from frame
// 10 to 39 walks the hero from its start through the sphere zone, past the
// touch post (brushing it) and through the cylinder zone toward the ramp.
constexpr int kFrames = 120;
constexpr int kShot = 8;
const std::string kKeys = "10 pad 300 1000 0\n40 pad 0 0 0\n";

class OrchardRun : public GameFlowKeys {
 protected:
  void SetUp() override {
    GameFlowKeys::SetUp();
    playAlone("orchard", 0);
  }
};

TEST_F(OrchardRun, TheKeeperItsSensorsAndTheGladeAct) {
  ASSERT_EQ(runWithKeys(kKeys,
                        {"-dialog=accept", "-frames=" + std::to_string(kFrames),
                         "-shot=" + root + "glade.tga@" + std::to_string(kShot)},
                        "orchard"),
            0)
      << output("orchard") << output("orchard.err");
  const std::map<int, std::string> lines = frames("orchard");
  ASSERT_EQ(lines.size(), size_t(kFrames)) << output("orchard");
  EXPECT_EQ(output("orchard").find("Error"), std::string::npos) << output("orchard");

  // The keeper begins in its state, having run its base's enter through
  // "super" and counted its visit in the session's float; its left motor
  // pulses for its 5 updates.
  const Keeper first = keeperIn(lines.begin()->second);
  ASSERT_TRUE(first.found) << lines.begin()->second;
  EXPECT_EQ(first.state, "Watch");
  EXPECT_EQ(first.visits, 1);
  EXPECT_EQ(first.bells, 0);
  EXPECT_EQ(first.vibrate, "on");
  EXPECT_EQ(firstKeeper(lines, [](const Keeper& k) { return k.vibrate == "off"; }), 5);

  // The aiming arm follows the simulated pad's stick, which swings forward
  // over 30 frames: its pitch climbs by the stick's share of 10 degrees a
  // frame until its limit of 15, while its yaw stays.
  const float pitches[] = {0, 0.33f, 1, 2, 3.33f, 5, 7, 9.33f, 12, 15, 15};
  for (int f = 1; f <= 11; ++f) {
    EXPECT_NEAR(keeperIn(lines.at(f)).pitch, pitches[f - 1], 0.005) << f;
    EXPECT_EQ(keeperIn(lines.at(f)).yaw, 0) << f;
  }
  EXPECT_EQ(keeperIn(lines.rbegin()->second).pitch, 15);

  // The bell: kBellDelay frames after the keeper's enter its delayed block
  // rings once, and the keeper hears it three times, from the broadcast, the
  // cast to its script and the cast to its name.
  const int rung = firstKeeper(lines, [](const Keeper& k) { return k.bells == 1; });
  EXPECT_EQ(rung, 1 + int(demo::kBellDelay));
  EXPECT_EQ(keeperIn(lines.at(rung)).heard, 3);
  EXPECT_EQ(keeperIn(lines.at(rung - 1)).heard, 0);
  // The touch below enters the keeper's state again, which rings once more
  // kBellDelay frames later.
  const int again = firstKeeper(lines, [](const Keeper& k) { return k.bells == 2; });
  EXPECT_EQ(keeperIn(lines.at(again)).heard, 6);
  EXPECT_EQ(keeperIn(lines.rbegin()->second).bells, 2);
  EXPECT_EQ(keeperIn(lines.rbegin()->second).heard, 6);

  // The zones tell the keeper once each as the hero comes in: the sphere
  // adds 1 once the point 50 above the hero's feet comes within its radius
  // of its centre, 40 above the floor; the cylinder 10 once the hero comes
  // within its radius. A frame's zones see where the hero stood at the
  // frame before.
  const int sphere = firstKeeper(lines, [](const Keeper& k) { return k.zones == 1; });
  ASSERT_GT(sphere, 10) << "the sphere zone never tells the keeper";
  const auto toSphere = [&](int f) {
    const ePoint3 h = heroIn(lines.at(f));
    return std::hypot(h.x - demo::kSphereZone[0], h.y - demo::kSphereZone[1], h.z + 50 - (-70 + 40));
  };
  EXPECT_EQ(sphere, 16);
  EXPECT_LE(toSphere(sphere - 1), demo::kSphereZone[2]);
  EXPECT_GT(toSphere(sphere - 2), demo::kSphereZone[2]);
  const int cylinder = firstKeeper(lines, [](const Keeper& k) { return k.zones == 11; });
  ASSERT_GT(cylinder, sphere) << "the cylinder zone never tells the keeper";
  const auto toCylinder = [&](int f) {
    const ePoint3 h = heroIn(lines.at(f));
    return std::hypot(h.x - demo::kCylinderZone[0], h.y - demo::kCylinderZone[1]);
  };
  EXPECT_EQ(cylinder, 26);
  EXPECT_LE(toCylinder(cylinder - 1), demo::kCylinderZone[2]);
  EXPECT_GT(toCylinder(cylinder - 2), demo::kCylinderZone[2]);
  EXPECT_EQ(keeperIn(lines.rbegin()->second).zones, 11);

  // The touch post's sensor: the hero's hull (radius 30) reaches the post's
  // west face, 15 from its centre, in frame 20, and the keeper counts one
  // touch however long the hero brushes it, and turns to its inner state.
  const int touched = firstKeeper(lines, [](const Keeper& k) { return k.touches == 1; });
  EXPECT_EQ(touched, 20);
  EXPECT_EQ(keeperIn(lines.at(touched - 1)).state, "Watch");
  EXPECT_EQ(keeperIn(lines.at(touched)).state, "Turning");
  // The shift to it from the actor's scope leaves the keeper's state and
  // enters it again: a second visit, a second pulse, a second bell.
  EXPECT_EQ(keeperIn(lines.at(touched)).visits, 2);
  EXPECT_EQ(keeperIn(lines.at(touched)).vibrate, "on");
  // Its delay counts from the update after the touch's.
  EXPECT_EQ(again, touched + 1 + int(demo::kBellDelay));
  EXPECT_GE(heroIn(lines.at(touched)).x + 30, demo::kPostAt[0] - 15);
  EXPECT_EQ(keeperIn(lines.rbegin()->second).touches, 1);

  // The morphing box mixes from its first shape (frames 0 to 10 of its
  // 90-frame loop) to its second (from 40): by a third each 10 frames
  // between; the loop starts again in frame 91.
  const std::map<int, std::string> morphs = {{1, "0 0 0.000"},  {10, "0 1 0.000"}, {20, "0 1 0.333"},
                                             {25, "0 1 0.500"}, {40, "1 1 0.000"}, {90, "0 0 0.000"},
                                             {110, "0 1 0.333"}};
  for (const auto& [f, mix] : morphs) EXPECT_EQ(entry(lines.at(f), "morph").substr(0, mix.size()), mix) << f;

  // The lantern swings 20 east and back over its 60-frame loop, growing to
  // half as large again at the turn; the cart runs the 200 of its path out
  // and back.
  EXPECT_EQ(entry(lines.at(30), "lantern").substr(0, 29), "-500.00 760.00 50.00 1.500 ca");
  EXPECT_EQ(entry(lines.at(60), "lantern").substr(0, 29), "-520.00 760.00 50.00 1.000 ca");
  EXPECT_EQ(entry(lines.at(15), "cart"), "-580.00 1200.00 -70.00");
  EXPECT_EQ(entry(lines.at(30), "cart"), "-580.00 1300.00 -70.00");
  EXPECT_EQ(entry(lines.at(60), "cart"), "-580.00 1100.00 -70.00");

  // The glade from the start, the follow camera 640 behind the hero: the far
  // pillar wholly in the glade's fog; the lamp's box (its right part and top,
  // beside the keeper before it) lit by the warm lamp and the blue glow over
  // what its twin outside the glade shows under the sun alone.
  eRef<eBitmap> shot = this->shot("glade.tga");
  ASSERT_EQ(shot->_width, 800);
  const uint32_t fog = demo::rgb(uint32_t(demo::kFogColour[0] * 255 + 0.5f), uint32_t(demo::kFogColour[1] * 255 + 0.5f),
                           uint32_t(demo::kFogColour[2] * 255 + 0.5f));
  for (const auto& [x, y] : {std::pair{297, 226}, {290, 212}, {304, 241}})
    EXPECT_EQ(pixel(shot, x, y) & 0xFFFFFF, fog & 0xFFFFFF) << x << " " << y << std::hex << " " << pixel(shot, x, y);
  for (const auto& [x, y] : {std::pair{283, 256}, {262, 253}})
    EXPECT_EQ(pixel(shot, x, y) & 0xFFFFFF, demo::rgb(108, 90, 100) & 0xFFFFFF) << x << " " << y << std::hex << " "
                                                                            << pixel(shot, x, y);
  for (const auto& [x, y] : {std::pair{304, 262}, {309, 256}})
    EXPECT_EQ(pixel(shot, x, y) & 0xFFFFFF, demo::rgb(86, 83, 78) & 0xFFFFFF) << x << " " << y << std::hex << " "
                                                                          << pixel(shot, x, y);
}

}  // namespace
