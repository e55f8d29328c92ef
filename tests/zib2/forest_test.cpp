// The forest played by the program under a scripted pad: its creatures and
// gadgets, loaded from the level's pack, read back from the frame log and
// the screenshots of one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// An actor's record in a frame: " NAME X Y Z STATE face FX FY" and the
// words after it.
struct Record {
  bool found = false;
  ePoint3 at{NAN, NAN, NAN};
  std::string state;
  float faceX = NAN, faceY = NAN;
  std::vector<std::string> more;
  // The k-th number after the word, NAN when the record has none.
  float after(const std::string& word, size_t k = 0) const {
    for (size_t i = 0; i + 1 + k < more.size(); ++i)
      if (more[i] == word) return std::stof(more[i + 1 + k]);
    return NAN;
  }
  std::string wordAfter(const std::string& word) const {
    for (size_t i = 0; i + 1 < more.size(); ++i)
      if (more[i] == word) return more[i + 1];
    return "";
  }
};

class ForestRun : public GameFlowKeys {
 protected:
  // The forest alone in the player's table: the level starts at once.
  void SetUp() override {
    GameFlowKeys::SetUp();
    playAlone("forest", 2);
  }
  void read(const std::string& name) {
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d ", &frame) != 1) continue;
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      lines[frame] = w;
    }
  }
  ePoint3 hero(int frame) const {
    const std::vector<std::string>& w = lines.at(frame);
    return ePoint3(std::stof(w[3]), std::stof(w[4]), std::stof(w[5]));
  }
  // The actor's record in the frame; the words after it run to the next
  // record's name, which the caller's names list.
  Record record(int frame, const std::string& name) const {
    Record r;
    const auto line = lines.find(frame);
    if (line == lines.end()) return r;
    const std::vector<std::string>& w = line->second;
    for (size_t i = 14; i + 7 < w.size(); ++i) {
      if (w[i] != name || w[i + 5] != "face") continue;
      r.found = true;
      r.at = ePoint3(std::stof(w[i + 1]), std::stof(w[i + 2]), std::stof(w[i + 3]));
      r.state = w[i + 4];
      r.faceX = std::stof(w[i + 6]);
      r.faceY = std::stof(w[i + 7]);
      for (size_t j = i + 8; j < w.size() && j < i + 14; ++j) r.more.push_back(w[j]);
      break;
    }
    return r;
  }
  // The k-th word after the first one that is word in the frame's line, ""
  // when there is none: for the words that follow no actor's record.
  std::string lineAfter(int frame, const std::string& word, size_t k = 0) const {
    const std::vector<std::string>& w = lines.at(frame);
    for (size_t i = 0; i + 1 + k < w.size(); ++i)
      if (w[i] == word) return w[i + 1 + k];
    return "";
  }
  // The y of each of the chain's links in the frame.
  std::vector<float> links(int frame) const {
    std::vector<float> ys;
    const std::vector<std::string>& w = lines.at(frame);
    for (size_t i = 0; i + 2 < w.size(); ++i)
      if (w[i] == "link") ys.push_back(std::stof(w[i + 2]));
    return ys;
  }
  // The first frame the actor is in the state, 0 when none.
  int entered(const std::string& name, const std::string& state, int from = 1) const {
    for (const auto& [frame, w] : lines)
      if (frame >= from && record(frame, name).state == state) return frame;
    return 0;
  }
  // The horizontal unit vector from a to b.
  static ePoint3 toward(const ePoint3& a, const ePoint3& b) {
    ePoint3 d = b - a;
    d.z = 0;
    return d * (1 / d.length());
  }
  std::map<int, std::vector<std::string>> lines;
};

int countPixels(const eBitmap* b, int x0, int y0, int x1, int y1, bool (*kind)(uint32_t)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += kind(pixel(b, x, y));
  return n;
}
// The deer's unlit brown, and the bolt's additive white over the hedge
// behind it: the hedge's green with as much added to each channel.
bool deerBrown(uint32_t c) {
  return std::abs(channel(c, 0) - 140) < 12 && std::abs(channel(c, 1) - 90) < 12 && std::abs(channel(c, 2) - 50) < 12;
}
bool boltOverHedge(uint32_t c) {
  const int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
  return std::min({r, g, b}) >= 75 && g - r >= 25 && g - r <= 50 && g - b >= 25 && g - b <= 55;
}
// A spark over the sky's grey (128): red added, green and blue at most
// half as much.
bool sparkOverSky(uint32_t c) {
  const int r = channel(c, 0) - 128, g = channel(c, 1) - 128, b = channel(c, 2) - 128;
  return r > 8 && g >= 0 && 2 * g <= r && b >= 0 && 2 * b <= r;
}
// The fountain's drops, white turning blue.
bool dropBlue(uint32_t c) {
  return channel(c, 2) > 200 && channel(c, 1) > 180 && channel(c, 0) > 140 && channel(c, 2) >= channel(c, 0);
}

// The run: the hero stands still 40 frames (the pad's cross at frame 20,
// which also jumps, and its circle at frame 25), walks on along the course
// at 7.4 a frame from frame 40 to 100 (to y 601), and stands again.
constexpr const char* kKeys =
    "1 pad 0 0 0\n20 pad 0 0 1\n21 pad 0 0 0\n25 pad 0 0 4\n26 pad 0 0 0\n40 pad 0 500 0\n100 pad 0 0 0\n";

TEST_F(ForestRun, TheForestsCreaturesAndGadgetsAct) {
  ASSERT_EQ(runWithKeys(kKeys,
                        {"-dialog=accept", "-frames=200", "-shot=" + root + "flock.tga@75", "-shot=" + root + "fountain.tga@60",
                         "-shot=" + root + "electricity.tga@150", "-shot=" + root + "sparks.tga@130"},
                        "forest"),
            0)
      << output("forest") << output("forest.err");
  read("forest");
  ASSERT_EQ(lines.size(), 200u) << output("forest");
  EXPECT_EQ(hero(100), ePoint3(0, 601.04f, -70)) << "the walk";

  // The herd grazes watching the hero; the first deer within 400 of it
  // raises the group's alarm and the whole herd flees within a frame, each
  // deer's flock heading turning from the hero to away from it.
  const int alarm = entered("deer1", "Flee");
  EXPECT_EQ(alarm, 65);
  for (const char* deer : {"deer0", "deer1", "deer2", "fawn"}) {
    EXPECT_LE(entered(deer, "Flee") - alarm, 1) << deer;
    const Record grazing = record(alarm - 1, deer);
    EXPECT_EQ(grazing.state, "Graze") << deer;
    const ePoint3 look = toward(grazing.at, hero(alarm - 1));
    EXPECT_GT(grazing.faceX * look.x + grazing.faceY * look.y, 0.95f) << deer << " watches the hero";
  }
  const auto awayness = [&](const char* deer, int frame) {
    const Record r = record(frame, deer);
    const ePoint3 away = toward(hero(frame), r.at);
    return r.after("heading") * away.x + r.after("heading", 1) * away.y;
  };
  EXPECT_LT(awayness("deer0", alarm + 3), -0.7f) << "deer0 still faces the hero";
  for (const char* deer : {"deer0", "deer1", "deer2"})
    for (int frame = alarm + 37; frame <= 120; ++frame)
      EXPECT_GT(awayness(deer, frame), 0.4f) << deer << " frame " << frame << " turns away";
  EXPECT_EQ(record(100, "deer0").at, ePoint3(-272.97f, 284.49f, -70));
  // (The course's hedges, walls for the hero only, still turn the herd a
  // little from where it fled before them.)
  EXPECT_EQ(record(100, "deer1").at, ePoint3(-200.61f, 773.26f, -70));
  // The fawn follows the first of the group to flee, deer0, south from its
  // place at y 480.
  EXPECT_EQ(record(200, "fawn").at, ePoint3(-290.13f, 179.44f, -70));
  EXPECT_EQ(record(200, "deer0").at, ePoint3(-338.94f, -27.43f, -70));

  // The moths: eight, and kept away from the hero as it walks by them.
  float nearest = INFINITY;
  for (int frame = 40; frame <= 200; ++frame) {
    const std::vector<std::string>& w = lines.at(frame);
    size_t i = 0;
    while (i < w.size() && w[i] != "moths") ++i;
    ASSERT_LT(i + 6, w.size()) << frame;
    EXPECT_EQ(w[i + 1], "8");
    nearest = std::fmin(nearest, std::stof(w[i + 6]));
  }
  EXPECT_FLOAT_EQ(nearest, 259.54f);

  // The jaws catch a butterfly at once, hold it 20 ticks, send it to the
  // map's start and catch the next.
  EXPECT_EQ(record(1, "jaws").state, "Bite");
  EXPECT_EQ(record(1, "jaws").wordAfter("catch"), "butterfly0");
  EXPECT_EQ(entered("jaws", "Wait"), 21);
  EXPECT_EQ(record(30, "jaws").wordAfter("catch"), "butterfly1");
  for (const char* butterfly : {"butterfly0", "butterfly1"})
    EXPECT_EQ(record(200, butterfly).wordAfter("phase"), "1") << butterfly << " flies";

  // The root-motion walkers: the hedgehog turns toward the hero and comes
  // 3 a tick, the owl turns to watch it and stays, the beetle walks 2 a
  // tick until the map refuses its step.
  EXPECT_LT((record(150, "hedgehog").at - hero(150)).length(), (record(1, "hedgehog").at - hero(1)).length() - 200);
  const Record owl = record(150, "owl");
  const ePoint3 owlLook = toward(owl.at, hero(150));
  EXPECT_EQ(owl.at, ePoint3(-520, 250, -70));
  EXPECT_GT(owl.faceX * owlLook.x + owl.faceY * owlLook.y, 0.99f);
  EXPECT_EQ(record(1, "beetle").at.y, 1102);
  EXPECT_EQ(record(60, "beetle").at.y, 1178);
  EXPECT_EQ(record(200, "beetle").at.y, 1178);

  // The spline followers go round their loops.
  for (const char* follower : {"fox", "crow", "duck"}) {
    EXPECT_NE(record(60, follower).at, record(1, follower).at) << follower;
    EXPECT_NE(record(100, follower).at, record(60, follower).at) << follower;
  }
  EXPECT_EQ(record(100, "fox").at, ePoint3(-408.24f, 1070, -70));

  // The firefly wakes at frame 30 and circles the hero (80 round a point 60
  // over it) from frame 39.
  EXPECT_EQ(entered("firefly", "Seek"), 30);
  EXPECT_EQ(entered("firefly", "Circle"), 39);
  EXPECT_LT((record(150, "firefly").at - hero(150)).length(), 150.0f);

  // The spider's body runs down its thread and back; the hero walking
  // under the branch makes it swing toward him.
  EXPECT_FLOAT_EQ(record(1, "spider").after("body"), 429.77f);
  EXPECT_FLOAT_EQ(record(65, "spider").after("body"), 80.65f);
  EXPECT_NE(record(80, "spider").faceY, record(60, "spider").faceY);

  // The bomb, launched by the hero's first steps, flies at frame 60 and
  // bursts in the crater 30 ticks later, its sparks growing.
  EXPECT_EQ(entered("bomb", "Fly"), 60);
  EXPECT_EQ(entered("bomb", "Burst"), 90);
  EXPECT_EQ(record(90, "bomb").at, ePoint3(450, 900, -70));
  EXPECT_EQ(record(89, "bomb").after("blast"), 0);
  EXPECT_GT(record(100, "bomb").after("blast"), 30);

  // The movers: the frog hops from frame 15 and lands again, the wisp
  // flies to the hero from frame 90.
  EXPECT_EQ(entered("frog", "Hop"), 15);
  EXPECT_FLOAT_EQ(record(60, "frog").at.z, -20.5f);
  EXPECT_EQ(record(80, "frog").at.z, -70);
  EXPECT_EQ(entered("wisp", "Seek"), 90);
  EXPECT_EQ(entered("wisp", "Met"), 112);
  EXPECT_LT((record(112, "wisp").at - hero(112)).length(), 60.0f);
  // The rotators: the windmill at 6 degrees a tick, the squid swimming its
  // loop no lower than the spline.
  EXPECT_FLOAT_EQ(record(65, "windmill").after("yaw") - record(60, "windmill").after("yaw"), 30);
  for (int frame = 1; frame <= 200; ++frame) EXPECT_GE(record(frame, "squid").at.z, -30.0f) << frame;
  // The chain's links wait at their places until the chain starts at
  // frame 45, then follow the hero, each 300 behind the one before.
  EXPECT_EQ(links(44), (std::vector<float>{200, 500, 800, 1100}));
  EXPECT_EQ(links(100), (std::vector<float>{579.63f, 279.63f, -20.37f, -320.37f}));
  // The lantern pulses its light's red and holds its embers.
  EXPECT_FLOAT_EQ(record(20, "lantern").after("red"), 0.779f);
  EXPECT_EQ(record(40, "lantern").after("red"), 0);
  EXPECT_EQ(record(20, "lantern").after("nodes"), 3);
  // The turret turns to the beacon behind the hero as it walks past.
  EXPECT_EQ(record(73, "turret").after("target"), 0);
  EXPECT_EQ(record(74, "turret").after("target"), 1);
  // The pylon's bolt, the lamp's flame out at tick 10 of its loop, lit at
  // 40, its body passed through.
  EXPECT_EQ(record(1, "pylon").wordAfter("bolt"), "on");
  EXPECT_EQ(record(9, "lamp").wordAfter("flame"), "lit");
  EXPECT_EQ(record(10, "lamp").wordAfter("flame"), "out");
  EXPECT_EQ(record(40, "lamp").wordAfter("flame"), "lit");
  EXPECT_EQ(record(1, "lamp").after("nocollide"), 255);
  // The lock opens to cross then circle; the guide's arrow moves on at
  // each ring the hero passes.
  EXPECT_EQ(record(19, "lock").after("step"), 0);
  EXPECT_EQ(record(21, "lock").after("step"), 1);
  EXPECT_EQ(record(25, "lock").state, "Closed");
  EXPECT_EQ(entered("lock", "Open"), 26);
  EXPECT_EQ(record(53, "guide").after("ring"), 0);
  EXPECT_EQ(record(54, "guide").after("ring"), 1);
  EXPECT_EQ(record(81, "guide").after("ring"), 2);

  // The carousel: the hero boards it at frame 100, the bell rings two
  // seconds, then the hero rides its seat round, 100 from its middle.
  EXPECT_EQ(entered("carousel", "Bell"), 101);
  EXPECT_EQ(entered("carousel", "Turn"), 161);
  EXPECT_EQ(lines.at(160)[13], "Walk");
  EXPECT_EQ(lines.at(161)[13], "Ride");
  for (int frame : {170, 180, 200}) {
    const Record carousel = record(frame, "carousel");
    EXPECT_EQ(hero(frame).x, carousel.after("seat")) << frame;
    EXPECT_EQ(hero(frame).y, carousel.after("seat", 1)) << frame;
    EXPECT_NEAR((hero(frame) - carousel.at).length(), 100, 0.01f) << frame;
  }
  EXPECT_EQ(hero(200), ePoint3(-79.2f, 503.19f, -70));
  EXPECT_FLOAT_EQ(record(200, "carousel").after("yaw"), 78);
  // The scarecrow's hand takes the hat the frame after it asks (the straw
  // hidden), swings it round from frame 40, the long way from its resting
  // full turn, to 70 degrees up, and puts it down at its feet at frame 121.
  EXPECT_EQ(entered("hat", "Worn"), 30);
  EXPECT_EQ(record(30, "hat").wordAfter("under"), "sunlit");
  EXPECT_EQ(record(31, "hat").wordAfter("under"), "hand");
  EXPECT_EQ(record(30, "scarecrow").wordAfter("straw"), "on");
  EXPECT_EQ(record(31, "scarecrow").wordAfter("straw"), "off");
  EXPECT_EQ(entered("scarecrow", "Raise"), 40);
  EXPECT_FLOAT_EQ(record(50, "scarecrow").after("hand", 2), -49.96f);
  EXPECT_FLOAT_EQ(record(120, "scarecrow").after("hand", 2), 66.38f);
  EXPECT_EQ(record(120, "hat").at, ePoint3(170.53f, 100, 66.38f));
  EXPECT_EQ(entered("hat", "Dropped"), 120);
  EXPECT_EQ(record(121, "hat").at, ePoint3(150, 100, -70));
  EXPECT_EQ(record(121, "hat").wordAfter("under"), "sunlit");
  EXPECT_EQ(record(121, "scarecrow").wordAfter("straw"), "on");
  EXPECT_FLOAT_EQ(record(200, "scarecrow").after("hand", 2), 10);
  // The burr sticks to the fox at frame 20, 32 over it, and rides its loop,
  // turned to the fox's heading within 30 ticks.
  EXPECT_EQ(entered("burr", "Ride"), 20);
  for (int frame : {21, 50, 100, 200}) {
    const Record burr = record(frame, "burr"), fox = record(frame, "fox");
    EXPECT_EQ(burr.at, fox.at + ePoint3(0, 0, 32)) << frame;
  }
  EXPECT_NE(record(21, "burr").faceX, record(21, "fox").faceX);
  EXPECT_EQ(record(50, "burr").faceY, record(50, "fox").faceY);

  // The boar trots 4 a tick to the dens drawn at random, never the same
  // twice running; the bat flies to the perch nearest the hero, then to the
  // other once the hero has walked on; the rabbit hops 5 a tick to free
  // spots of its map within 150 of its form; the puppy follows the hero
  // until the map refuses its step.
  const ePoint3 den1(-500, 1250, -70), den2(-100, 1250, -70);
  EXPECT_EQ(record(1, "boar").wordAfter("navi"), "den2");
  EXPECT_EQ(record(30, "boar").after("to"), den2.x);
  EXPECT_EQ(record(31, "boar").wordAfter("navi"), "den1");
  EXPECT_EQ(record(31, "boar").after("to"), den1.x);
  EXPECT_EQ(record(134, "boar").wordAfter("navi"), "den1");
  EXPECT_EQ(record(135, "boar").wordAfter("navi"), "den2");
  EXPECT_NEAR((record(20, "boar").at - record(10, "boar").at).length(), 40, 0.05f);
  EXPECT_EQ(record(86, "bat").after("to", 1), 150);
  EXPECT_EQ(record(87, "bat").after("to", 1), 750);
  EXPECT_EQ(record(87, "bat").at, ePoint3(245.68f, 156.71f, 80));
  EXPECT_EQ(record(200, "bat").at.z, 80);
  int hops = 0;
  for (int frame = 2; frame <= 200; ++frame) {
    const Record rabbit = record(frame, "rabbit");
    const float x = rabbit.after("to"), y = rabbit.after("to", 1);
    EXPECT_LE(std::fabs(x - 480), 150) << frame;
    EXPECT_LE(std::fabs(y - 700), 150) << frame;
    hops += x != record(frame - 1, "rabbit").after("to") || y != record(frame - 1, "rabbit").after("to", 1);
  }
  EXPECT_EQ(hops, 8);
  EXPECT_EQ(record(68, "rabbit").after("to", 1), 610);
  EXPECT_EQ(record(69, "rabbit").after("to", 1), 790);
  EXPECT_NEAR((record(50, "rabbit").at - record(40, "rabbit").at).length(), 50, 0.05f);
  EXPECT_LT((record(60, "puppy").at - hero(60)).length(), 60);
  EXPECT_LT((record(80, "puppy").at - hero(80)).length(), 121);
  EXPECT_EQ(record(80, "puppy").at, ePoint3(-7.82f, 335.72f, -70));
  EXPECT_EQ(record(150, "puppy").at, record(80, "puppy").at);

  // The lantern fades its light's green from 0.8 to 0.1 over the second
  // after its blinking; the crow leans its wings into each turn of its loop
  // and levels them on the straight; the milestone on the fox's course
  // answers that its way is at the end once told so at tick 50.
  EXPECT_EQ(entered("lantern", "Fade"), 130);
  EXPECT_FLOAT_EQ(record(130, "lantern").after("green"), 0.8f);
  EXPECT_FLOAT_EQ(record(145, "lantern").after("green"), 0.45f);
  EXPECT_FLOAT_EQ(record(160, "lantern").after("green"), 0.1f);
  EXPECT_FLOAT_EQ(record(40, "crow").after("up"), 0.999f);
  EXPECT_FLOAT_EQ(record(50, "crow").after("up"), 0.89f);
  EXPECT_FLOAT_EQ(record(80, "crow").after("up"), 0.999f);
  EXPECT_EQ(record(50, "milestone").state, "Wait");
  EXPECT_EQ(entered("milestone", "Reached"), 51);

  // The fountain plays its spray and its mist from frame 20: two drops a
  // tick living 40, one puff a tick living 30; the spray stops spawning at
  // frame 80 and its last drops are gone 40 ticks later.
  EXPECT_EQ(record(19, "fountain").after("spray"), 0);
  EXPECT_EQ(entered("fountain", "Play"), 20);
  EXPECT_EQ(record(50, "fountain").after("spray"), 60);
  EXPECT_EQ(record(50, "fountain").after("mist"), 30);
  EXPECT_EQ(entered("fountain", "Ebb"), 80);
  EXPECT_EQ(record(80, "fountain").after("spray"), 76);
  EXPECT_EQ(record(100, "fountain").after("spray"), 36);
  EXPECT_EQ(record(120, "fountain").after("spray"), 0);
  EXPECT_EQ(record(200, "fountain").after("mist"), 30);

  // The mill over its external scene has asked the scene's loop by the
  // first frame; its guard holds both its boxes.
  EXPECT_EQ(record(1, "mill").state, "Asked");
  EXPECT_EQ(lineAfter(1, "guards"), "2");

  // The hare lands at tick 90 300 ahead of the walking hero's last place,
  // on the ground of the creatures' map.
  EXPECT_EQ(record(89, "hare").state, "Hide");
  EXPECT_EQ(entered("hare", "Landed"), 90);
  EXPECT_EQ(record(90, "hare").at, hero(89) + ePoint3(0, 300, 0));
  // The ring has copied its cap twice as it began; at tick 50 its caps glow
  // and the toad named after it wakes, at tick 80 every cap shrinks.
  EXPECT_EQ(lineAfter(1, "kids"), "3");
  for (const char* cap : {"cap", "cap_clone_0", "cap_clone_1"}) {
    EXPECT_EQ(record(49, cap).state, "Dark") << cap;
    EXPECT_EQ(record(50, cap).state, "Glow") << cap;
    EXPECT_EQ(record(79, cap).state, "Glow") << cap;
    EXPECT_EQ(record(80, cap).state, "Shrunk") << cap;
  }
  EXPECT_EQ(record(49, "toad").state, "Sleep");
  EXPECT_EQ(record(50, "toad").state, "Awake");
  // The stump's ball breaks the acorn at tick 30, its post touches the
  // pebble at tick 60, and neither reaches the other's.
  EXPECT_EQ(record(29, "acorn").state, "Whole");
  EXPECT_EQ(entered("acorn", "Broken"), 30);
  EXPECT_EQ(record(59, "pebble").state, "Lie");
  EXPECT_EQ(entered("pebble", "Touched"), 60);
  // The signpost's order finds the hero at his spot at tick 5: the puff
  // plays and his slopes' up-going holds at 0.5 for 30 ticks. Its later
  // start stands at (-100, 1000), a hero there facing -X.
  EXPECT_EQ(record(4, "signpost").state, "Wait");
  EXPECT_EQ(record(5, "signpost").state, "Hold");
  EXPECT_EQ(lineAfter(4, "puff"), "off");
  EXPECT_EQ(lineAfter(5, "puff"), "on");
  EXPECT_EQ(lineAfter(5, "goto"), "-");
  EXPECT_EQ(lineAfter(4, "upgoing") + " " + lineAfter(4, "upgoing", 1), "0 -999.999");
  EXPECT_EQ(lineAfter(5, "upgoing") + " " + lineAfter(5, "upgoing", 1), "1 0.500");
  EXPECT_EQ(lineAfter(34, "upgoing"), "1");
  EXPECT_EQ(lineAfter(35, "upgoing") + " " + lineAfter(35, "upgoing", 1), "0 0.500");
  // The glen's zone as the signpost's installer left it: 200 wider on
  // either side, 300 longer toward +Y, a second enter action (the hero's
  // camera raised) and its camera no longer stopping at its rail's end.
  std::string glen;
  for (size_t k = 0; k < 7; ++k) glen += lineAfter(1, "glen", k) + " ";
  EXPECT_EQ(glen, "150.00 650.00 1000.00 1350.00 actions 2 stops ");
  EXPECT_EQ(lineAfter(1, "stops"), "0");
  float start[5];
  for (size_t k = 0; k < 5; ++k) start[k] = std::stof(lineAfter(1, "start", k));
  EXPECT_EQ(ePoint3(start[0], start[1], start[2]), ePoint3(-100, 1000, -70));
  EXPECT_EQ(start[3], -1);
  EXPECT_EQ(start[4], 0);

  // The badger trots its lane 8.1 a tick and noses the barrel on at frames
  // 7, 17 and 27: each push four times its step (the barrel has a quarter
  // of its mass) added to what speed is left, damped by a fifth a frame;
  // a slide shorter than 12 leaves the barrel where it stands, and the push
  // from right of its middle turns it clockwise. Once the badger stops at
  // its lane's end, x 400, the barrel rests at x 486.89.
  EXPECT_EQ(record(6, "barrel").at, ePoint3(240, -50, -70));
  const struct {
    int frame;
    float x, speed, spin;
  } slides[] = {{7, 265.92f, 25.92f, -1.03f},   {8, 286.66f, 20.74f, -1.86f},  {10, 316.52f, 13.27f, -3.05f},
                {11, 316.52f, 10.62f, -3.48f},  {16, 316.52f, 3.48f, -4.62f},  {17, 345.23f, 28.71f, -5.64f},
                {26, 401.26f, 3.85f, -9.17f},   {27, 430.27f, 29, -10.2f},     {30, 486.89f, 14.85f, -12.22f},
                {31, 486.89f, 11.88f, -12.64f}, {200, 486.89f, 0, -14.33f}};
  for (const auto& slide : slides) {
    const Record barrel = record(slide.frame, "barrel");
    EXPECT_EQ(barrel.at, ePoint3(slide.x, -50, -70)) << slide.frame;
    EXPECT_FLOAT_EQ(barrel.after("speed"), slide.speed) << slide.frame;
    EXPECT_FLOAT_EQ(barrel.after("spin"), slide.spin) << slide.frame;
  }
  EXPECT_EQ(record(30, "badger").at, ePoint3(393.02f, -60, -70));
  EXPECT_EQ(record(31, "badger").at, ePoint3(400, -60, -70));
  EXPECT_EQ(record(200, "badger").at, ePoint3(400, -60, -70));

  // The forest's motes and the campfire's sparks are shown throughout, of
  // their 100 and 400 flakes the clusters in front of the view: the motes
  // never more than the 80 flakes they handle.
  EXPECT_EQ(lineAfter(1, "motes") + " " + lineAfter(1, "motes", 1), "1.00 176");
  EXPECT_EQ(lineAfter(1, "sparks") + " " + lineAfter(1, "sparks", 1), "1.00 180");
  // The camera standing 640 behind the hero views more of the sparks.
  EXPECT_EQ(lineAfter(130, "motes", 1) + " " + lineAfter(130, "sparks", 1), "176 148");
  for (int frame = 1; frame <= 200; ++frame) {
    EXPECT_LE(std::stoi(lineAfter(frame, "motes", 1)), 320) << frame;
    EXPECT_EQ(lineAfter(frame, "sparks"), "1.00") << frame;
  }

  // The switched markers behind the start: the start zone shows the near
  // one and hides the far one; the far one shows only while the hero is in
  // its zone (y 210 to 250 under the point 50 over his feet); the switch
  // across his way hides the near one at its first slab (y 275) and shows
  // it again at its second (y 385).
  const struct {
    int frame;
    const char *near, *far;
  } shown[] = {{1, "on", "off"},   {47, "on", "off"}, {48, "on", "on"},  {53, "on", "on"},  {54, "on", "off"},
               {56, "on", "off"},  {57, "off", "off"}, {71, "off", "off"}, {72, "on", "off"}, {200, "on", "off"}};
  for (const auto& s : shown) {
    EXPECT_EQ(lineAfter(s.frame, "vs") + " " + lineAfter(s.frame, "vs", 1), std::string("near ") + s.near) << s.frame;
    EXPECT_EQ(lineAfter(s.frame, "vs", 3) + " " + lineAfter(s.frame, "vs", 4), std::string("far ") + s.far) << s.frame;
  }
  // The two rocks of one file, drawn as one instanced object at their places.
  std::string rocks;
  for (size_t k = 0; k < 8; ++k) rocks += lineAfter(1, "instanced", k) + " ";
  EXPECT_EQ(rocks, "MX-objects/forestRock.ar/1 2 at -300.00 -200.00 at -240.00 -200.00 ");

  // The screenshots: the fleeing herd at the left of the course, the bolt
  // between the pylon's posts, the fountain's spray.
  eRef<eBitmap> flock = shot("flock.tga");
  ASSERT_EQ(flock->_width, 800);
  EXPECT_GT(countPixels(flock, 0, 250, 300, 400, deerBrown), 1500) << root << "flock.tga";
  eRef<eBitmap> bolt = shot("electricity.tga");
  ASSERT_EQ(bolt->_width, 800);
  // The camera 640 behind the hero shows the bolt small, left of him,
  // before the hedge beyond the pylon.
  EXPECT_GT(countPixels(bolt, 230, 220, 370, 310, boltOverHedge), 80) << root << "electricity.tga";
  // The sparks over the grey sky: the sky's grey with red added, and at
  // most half as much green and blue (lava's colours, drawn additively).
  eRef<eBitmap> sparks = shot("sparks.tga");
  ASSERT_EQ(sparks->_width, 800);
  // (The camera standing back shows less sky round the viewer's sparks.)
  EXPECT_GT(countPixels(sparks, 0, 0, 800, 600, sparkOverSky), 60) << root << "sparks.tga";
  // The spray right of the hero two thirds of a second after it starts.
  eRef<eBitmap> fountain = shot("fountain.tga");
  ASSERT_EQ(fountain->_width, 800);
  EXPECT_GT(countPixels(fountain, 470, 200, 650, 400, dropBlue), 300) << root << "fountain.tga";
}

// The hero turned right for 12 frames, then walked on ahead and to the right
// (the stick's heading follows the camera, which swings round behind him)
// into the stump's post (a cylinder of radius 30, 40 left of the stump)
// from below its middle: his hull (radius 30) holds 60 from its axis and
// slides round under it (the lock's hedge shuts the way over it), never
// nearer.
TEST_F(ForestRun, TheHeroStopsAtTheStumpsPost) {
  ASSERT_EQ(runWithKeys("1 pad 0 0 0\n10 pad 1000 -600 0\n22 pad 600 1000 0\n", {"-dialog=accept", "-frames=65"},
                        "post"),
            0)
      << output("post") << output("post.err");
  read("post");
  ASSERT_EQ(lines.size(), 65u) << output("post");
  const ePoint3 post = record(1, "stump").at - ePoint3(40, 0, 0);
  ASSERT_EQ(post, ePoint3(480, 300, -70));
  const auto across = [&](int frame) {
    ePoint3 d = hero(frame) - post;
    d.z = 0;
    return d.length();
  };
  // Walking 15 a frame straight at it until the frame before the touch.
  EXPECT_EQ(hero(45), ePoint3(427.68f, 268.24f, -70));
  EXPECT_NEAR(across(45), 61.21f, 0.01f);
  for (int frame = 46; frame <= 59; ++frame) {
    EXPECT_NEAR(across(frame), 60, 0.01f) << frame;
    EXPECT_EQ(lines.at(frame)[13], "Walk") << frame;
  }
  EXPECT_EQ(hero(58), ePoint3(491.98f, 241.21f, -70)) << "past the post's middle, held to its side";
  float nearest = INFINITY;
  for (int frame = 1; frame <= 65; ++frame) nearest = std::fmin(nearest, across(frame));
  EXPECT_GE(nearest, 59.99f);
  EXPECT_GT(across(65), 100) << "and on past it";
}

}  // namespace
