// The demo level's enemy and its grid map, seen from the program's own
// output while the level runs with the scripted pad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"
#include "tools/DemoEffects.h"
#include "tools/DemoNpcMedia.h"

namespace {

// The view a frame was drawn with, as the frame log gives it.
struct View {
  ePoint3 eye, look, up;
  float fov = 0;  // vertical, degrees
};

// The enemy's record of one presented frame.
struct EnemyFrame {
  int frame = 0;
  ePoint3 hero;
  int energy = 0;  // the hero's
  ePoint3 at;
  std::string state;
  bool goal = false;  // its walker arrived at a navigation point in this tick
  int sparks = -1;    // live particles of its strikes' sparks
  bool sparksPlaced = false;
  ePoint3 sparksAt;  // where the burst started last stands
  View view;
};

// Where p appears in the program's 800 x 600 picture (x right, y down),
// by the perspective of the view.
ePoint2 screenPoint(const View& view, const ePoint3& p) {
  const ePoint3 forward = view.look.normalized();
  const ePoint3 right = cross(forward, view.up).normalized();
  const ePoint3 up = cross(right, forward);
  const ePoint3 d = p - view.eye;
  const float depth = dot(d, forward);
  const float focal = 300 / std::tan(view.fov * float(M_PI) / 360);
  return ePoint2(400 + dot(d, right) / depth * focal, 300 - dot(d, up) / depth * focal);
}

class NpcDemoRun : public GameFlowKeys {
 protected:
  // The hero standing at its start for 450 frames, pictures of frames 2 and
  // 3: one run that every test of the standing hero's level reads.
  static constexpr int kStandingFrames = 450;
  void playStanding() {
    ASSERT_EQ(runWithKeysOnce("1 pad 0 0 0\n",
                              {"-dialog=accept", "-frames=" + std::to_string(kStandingFrames),
                               "-shot=" + root + "snow2.tga@2", "-shot=" + root + "snow3.tga@3"},
                              "standing"),
              0)
        << output("standing");
    EXPECT_EQ(output("standing").find("Error"), std::string::npos) << output("standing");
  }
  // The enemy's records in frame order, from the frame log.
  std::vector<EnemyFrame> enemyFrames(const std::string& name) {
    std::vector<EnemyFrame> frames;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" enemy ");
      if (!line.starts_with("frame ") || at == std::string::npos) continue;
      EnemyFrame f;
      char state[32] = {};
      const size_t energy = line.find(" energy ");
      if (std::sscanf(line.c_str(), "frame %d hero %f %f %f", &f.frame, &f.hero.x, &f.hero.y, &f.hero.z) != 4 ||
          energy == std::string::npos || std::sscanf(line.c_str() + energy, " energy %d", &f.energy) != 1 ||
          std::sscanf(line.c_str() + at, " enemy %f %f %f %31s", &f.at.x, &f.at.y, &f.at.z, state) != 4)
        continue;
      f.state = state;
      // The enemy's record runs up to the next record's name or the end.
      std::istringstream rest(line.substr(at));
      std::string word;
      for (int k = 0; k < 6; ++k) rest >> word;
      f.goal = word == "goal";
      const size_t sparks = line.find(" sparks ", at);
      if (sparks != std::string::npos && std::sscanf(line.c_str() + sparks, " sparks %d", &f.sparks) == 1)
        f.sparksPlaced = std::sscanf(line.c_str() + sparks, " sparks %*d at %f %f %f", &f.sparksAt.x,
                                     &f.sparksAt.y, &f.sparksAt.z) == 3;
      View& v = f.view;
      const size_t eye = line.find(" eye ");
      if (eye == std::string::npos ||
          std::sscanf(line.c_str() + eye, " eye %f %f %f look %f %f %f up %f %f %f fov %f", &v.eye.x, &v.eye.y,
                      &v.eye.z, &v.look.x, &v.look.y, &v.look.z, &v.up.x, &v.up.y, &v.up.z, &v.fov) != 10)
        continue;
      frames.push_back(f);
    }
    return frames;
  }
};

// The map is written ungenerated and the level is not a compiled one: its
// preparation rebuilds the map over the floor at every load, printing one
// dot for each hundred walkable cells (three hundred and some of its 21 x 23).
TEST_F(NpcDemoRun, TheLevelsMapIsRebuiltAtLoad) {
  playStanding();
  const std::string text = output("standing");
  const std::string head = std::string("regenerateNPCMaps(): ") + demo::kNpcMapName;
  const size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  const size_t end = text.find('\n', at);
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_EQ(text.substr(at, end - at), "regenerateNPCMaps(): meadowMap      [...]");
  // Once only: the level is loaded once.
  EXPECT_EQ(text.find(head, end), std::string::npos) << text;
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(text.size() - 9), "the End.\n") << text;
}

// The map the level's preparation rebuilds at load, as npcmapdump dumps it
// from the program's own level file: one hexadecimal cost a cell, a line a
// row from the map's near edge up, columns from its left edge. Walls (f)
// round the edges, under the ledge in the near left corner and under the
// platform (rows 16 to 19); costs rise toward them. A changed dump needs a
// reviewer's note.
TEST_F(NpcDemoRun, TheMapRebuiltAtLoadMatchesItsGoldenCosts) {
  const std::string costs = root + "costs";
  const std::string command = std::string("cd '") + ZIB2_MEDIA + "' && '" + NPCMAPDUMP +
                              "' -generate build/win32/meadow.ar '" + costs + "' >'" + costs + ".log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << output("costs.log");
  EXPECT_NE(output("costs.log").find("regenerateNPCMaps(): meadowMap      [...]\nmeadowMap: 21 x 23 cells\n"),
            std::string::npos)
      << output("costs.log");
  const std::string bytes = output("costs");
  ASSERT_EQ(bytes.size(), 8u + 21 * 23);
  std::string text;
  for (int row = 0; row < 23; ++row) {
    for (int column = 0; column < 21; ++column) text += "0123456789abcdef"[uint8_t(bytes[8 + column * 23 + row]) & 15];
    text += '\n';
  }
  EXPECT_EQ(text,
            "fffffffffffffffffffff\n"
            "ffa76666666666667afef\n"
            "ff7211111111111137fdf\n"
            "ff5100000000000016fdf\n"
            "f83000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000000000000016fdf\n"
            "f61000111111110016fdf\n"
            "f61002466666642016fdf\n"
            "f61014ffffffff4116fdf\n"
            "f61016ffffffff6116fdf\n"
            "f73137ffffffff7337fdf\n"
            "fa767affffffffa77afef\n"
            "fffffffffffffffffffff\n"
            "fedddeffffffffeddefef\n"
            "fffffffffffffffffffff\n");
}

// With the hero standing at its start, far from every post, the enemy
// patrols: from its start beside the first post it walks the posts in name
// order along paths found over the map, arriving at each post's cell centre
// (the second and third legs go round the platform). Its walk's root motion
// moves it ten a tick, steadily: all of that on straight stretches, less
// through the bends, where the path slows it.
TEST_F(NpcDemoRun, TheEnemyPatrolsThePostsInOrder) {
  playStanding();
  std::vector<EnemyFrame> frames = enemyFrames("standing");
  ASSERT_EQ(frames.size(), size_t(kStandingFrames)) << output("standing");
  frames.resize(240);
  // Under way at full pace from the first tick, no easing in: 9.57 from its
  // start, its path already slowing it toward the bend it starts with.
  EXPECT_NEAR(frames[0].at.x, -448.65f, 0.011f);
  EXPECT_NEAR(frames[0].at.y, 290.53f, 0.011f);
  struct Arrival {
    int frame;
    ePoint3 at;
  };
  std::vector<Arrival> arrivals;
  for (const EnemyFrame& f : frames) {
    EXPECT_EQ(f.state, "patrol") << f.frame;
    if (f.goal) arrivals.push_back({f.frame, f.at});
  }
  const Arrival expected[] = {{34, ePoint3(-450, 490, -70)}, {88, ePoint3(-450, 970, -70)},
                              {231, ePoint3(450, 970, -70)}};
  ASSERT_EQ(arrivals.size(), std::size(expected)) << output("standing");
  for (size_t i = 0; i < arrivals.size(); ++i) {
    EXPECT_EQ(arrivals[i].frame, expected[i].frame) << "post_" << i + 1;
    EXPECT_EQ(arrivals[i].at, expected[i].at) << "post_" << i + 1;
    // Within the post's cell of 60.
    EXPECT_LT(std::abs(arrivals[i].at.x - demo::kPosts[i][0]), 30) << i;
    EXPECT_LT(std::abs(arrivals[i].at.y - demo::kPosts[i][1]), 30) << i;
  }
  // It never jumps: at most a stride a tick (the log's rounding aside); on
  // the straight stretch of the second leg, every tick a whole stride.
  for (size_t i = 1; i < frames.size(); ++i) {
    const float step = (frames[i].at - frames[i - 1].at).length();
    EXPECT_LE(step, 10.02f) << frames[i].frame;
    if (frames[i].frame >= 67 && frames[i].frame <= 87) {
      EXPECT_NEAR(step, 10, 0.02f) << frames[i].frame;
    }
  }
}

// The hero walks from its start toward the patrolling enemy and stops once
// the enemy has taken up the chase: the enemy closes in every tick, strikes
// once within reach, taking 10 of the hero's energy, and strikes again each
// time it has chased for a tick after 30 ticks of striking.
TEST_F(NpcDemoRun, TheEnemyChasesANearHeroAndStrikesItInReach) {
  ASSERT_EQ(runWithKeys("1 pad -700 700 0\n12 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=80", "-shot=" + root + "patrolling.tga@1",
                         "-shot=" + root + "chasing.tga@39", "-shot=" + root + "sparks.tga@51"},
                        "chase"),
            0)
      << output("chase");
  const std::vector<EnemyFrame> frames = enemyFrames("chase");
  ASSERT_EQ(frames.size(), 80u) << output("chase");
  const auto at = [&](int frame) -> const EnemyFrame& { return frames[size_t(frame - 1)]; };
  const auto distance = [&](int frame) { return (at(frame).at - at(frame).hero).length(); };
  // Patrolling while the hero is farther than 400: the tick after it came
  // nearer, the chase.
  EXPECT_GT(distance(8), 400);
  EXPECT_LT(distance(9), 400);
  EXPECT_EQ(at(9).state, "patrol");
  EXPECT_EQ(at(10).state, "chase");
  EXPECT_LT(distance(10), 400);
  for (int f = 11; f <= 40; ++f) {
    EXPECT_EQ(at(f).state, "chase") << f;
    EXPECT_LT(distance(f), distance(f - 1)) << f;
    EXPECT_EQ(at(f).energy, 100) << f;
  }
  // Within 90 after its move in tick 40: the strike in the next, and its
  // cost at once.
  EXPECT_GE(distance(39), 90);
  EXPECT_LT(distance(40), 90);
  EXPECT_EQ(at(41).state, "strike");
  EXPECT_LT(distance(41), 90);
  EXPECT_EQ(at(41).energy, 90);
  for (int f = 42; f <= 70; ++f) {
    EXPECT_EQ(at(f).state, "strike") << f;
    EXPECT_EQ(at(f).energy, 90) << f;
  }
  // Its dark red body: small at the first view's left, where it patrols;
  // while it chases, a larger patch left of the hero at the centre.
  const auto enemyPixels = [](const eBitmap* shot, int32_t x0, int32_t x1) {
    int n = 0;
    for (int32_t y = 0; y < shot->_height; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t c = pixel(shot, x, y);
        n += std::abs(channel(c, 0) - 150) < 12 && std::abs(channel(c, 1) - 30) < 12 &&
             std::abs(channel(c, 2) - 40) < 12;
      }
    return n;
  };
  eRef<eBitmap> patrolling = shot("patrolling.tga"), chasing = shot("chasing.tga");
  ASSERT_EQ(chasing->_width, 800);
  ASSERT_EQ(patrolling->_width, 800);
  EXPECT_GT(enemyPixels(patrolling, 0, 300), 500);
  EXPECT_EQ(enemyPixels(patrolling, 300, 800), 0);
  EXPECT_GT(enemyPixels(chasing, 0, 400), enemyPixels(patrolling, 0, 300));
  EXPECT_EQ(enemyPixels(chasing, 400, 800), 0);
  EXPECT_EQ(at(71).state, "chase");
  EXPECT_EQ(at(72).state, "strike");
  EXPECT_EQ(at(72).energy, 80);

  // The strike's sparks: none before it. Its start places a burst in front
  // of the enemy (where the tick's start saw it), half its height over its
  // feet; the burst makes four sparks a tick, each living 30 ticks, up to 64.
  for (int f = 1; f <= 40; ++f) {
    EXPECT_EQ(at(f).sparks, 0) << f;
    EXPECT_FALSE(at(f).sparksPlaced) << f;
  }
  ASSERT_TRUE(at(41).sparksPlaced);
  const ePoint3 burst = at(41).sparksAt;
  const ePoint3 ahead = burst - at(40).at;
  EXPECT_NEAR(std::hypot(ahead.x, ahead.y), demo::kSparkAhead, 0.02f);
  EXPECT_FLOAT_EQ(ahead.z, demo::kSparkHeight);
  const ePoint3 toHero = at(40).hero - at(40).at;
  // Toward the hero, within about 18 degrees.
  EXPECT_GT(ahead.x * toHero.x + ahead.y * toHero.y,
            0.95f * std::hypot(ahead.x, ahead.y) * std::hypot(toHero.x, toHero.y));
  EXPECT_EQ(at(41).sparks, 2);
  EXPECT_EQ(at(51).sparks, 41);
  for (int f = 42; f <= 57; ++f) EXPECT_GT(at(f).sparks, at(f - 1).sparks) << f;
  for (int f = 57; f <= 70; ++f) EXPECT_EQ(at(f).sparks, demo::kSparkMax) << f;
  EXPECT_EQ(at(51).sparksAt, burst);
  // In the picture ten ticks after the strike began: warm sparks (red over
  // 200, blue 30 under it; seen from 640 back they crowd into a small patch
  // whose orange adds up toward yellow white) in the column they rise in
  // from the burst's place, at most 35 high by then. In the picture before,
  // the column's background (the floor and the bodies) has no such colour.
  eRef<eBitmap> sparks = shot("sparks.tga");
  ASSERT_EQ(sparks->_width, 800);
  EXPECT_EQ(at(51).view.eye, at(39).view.eye);
  EXPECT_EQ(at(51).view.look, at(39).view.look);
  const ePoint2 base = screenPoint(at(51).view, burst), top = screenPoint(at(51).view, burst + ePoint3(0, 0, 35));
  const auto orange = [&](const eBitmap* picture) {
    int n = 0;
    for (int32_t y = int32_t(top.y) - 10; y <= int32_t(base.y) + 10; ++y)
      for (int32_t x = int32_t(base.x) - 12; x <= int32_t(base.x) + 12; ++x) {
        const uint32_t c = pixel(picture, x, y);
        n += channel(c, 0) > 200 && channel(c, 0) - channel(c, 2) >= 30;
      }
    return n;
  };
  EXPECT_GE(orange(sparks), 10) << base.x << " " << base.y << " " << top.y;
  EXPECT_LE(orange(chasing), 3);
  EXPECT_EQ(output("chase").find("Error"), std::string::npos) << output("chase");
}

// The same approach, but once the chase is on the hero runs on, jumps onto
// the platform and over the gap beyond, where the map does not reach: the
// enemy follows as far as it can, to the platform's face, gives up when its
// next step there is refused, the hero still within 700, and patrols on to
// the post after the one it was walking to when the chase began (its walker
// had already found that leg).
TEST_F(NpcDemoRun, TheEnemyGivesUpAFarHeroAndPatrolsOn) {
  ASSERT_EQ(runWithKeys("1 pad -700 700 0\n12 pad 0 1000 0\n38 pad 0 1000 1\n39 pad 0 1000 0\n62 pad 0 1000 1\n"
                        "63 pad 0 1000 0\n115 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=180"}, "away"),
            0)
      << output("away");
  const std::vector<EnemyFrame> frames = enemyFrames("away");
  ASSERT_EQ(frames.size(), 180u) << output("away");
  const auto at = [&](int frame) -> const EnemyFrame& { return frames[size_t(frame - 1)]; };
  const auto distance = [&](int frame) { return (at(frame).at - at(frame).hero).length(); };
  for (int f = 10; f <= 72; ++f) EXPECT_EQ(at(f).state, "chase") << f;
  EXPECT_NEAR(at(72).at.y, 753.77f, 0.011f);
  EXPECT_EQ(at(73).at, at(72).at);
  EXPECT_LT(distance(73), 700);
  std::vector<int> goals;
  for (int f = 73; f <= 180; ++f) {
    EXPECT_EQ(at(f).state, "patrol") << f;
    if (at(f).goal) goals.push_back(f);
  }
  EXPECT_EQ(goals, std::vector<int>{154});
  EXPECT_EQ(at(154).at, ePoint3(450, 970, -70)) << "post_3";
  // Never struck.
  EXPECT_EQ(at(180).energy, 100);
  EXPECT_EQ(output("away").find("Error"), std::string::npos) << output("away");
}

// The hero walks up to the platform's near face and stands there, at
// (0.12, 760), while the enemy's patrol passes the platform's left side. The
// enemy chases a hero only along a straight way over walkable cells: from
// beside the platform that way runs through its corner, where the chase once
// stood still against the wall for good. It patrols on past that corner and
// takes up the chase once below the hero, where the way is clear, and
// strikes. It never holds one place longer than a strike and the tick after.
TEST_F(NpcDemoRun, TheEnemyChasesOnlyAlongAWayItCanWalk) {
  ASSERT_EQ(runWithKeys("1 pad 0 0 0\n60 pad 0 1000 0\n100 pad 0 0 0\n", {"-dialog=accept", "-frames=300"}, "wall"), 0)
      << output("wall");
  const std::vector<EnemyFrame> frames = enemyFrames("wall");
  ASSERT_EQ(frames.size(), 300u) << output("wall");
  const auto at = [&](int frame) -> const EnemyFrame& { return frames[size_t(frame - 1)]; };
  for (int f = 100; f <= 175; ++f) EXPECT_EQ(at(f).hero, ePoint3(0.12f, 760, -70)) << f;
  // Within 400 of the hero from frame 105, beside the platform.
  EXPECT_LT((at(105).at - at(105).hero).length(), 400);
  EXPECT_LT(at(105).at.x, -200);
  EXPECT_GT(at(105).at.y, 800);
  for (int f = 1; f <= 164; ++f) EXPECT_EQ(at(f).state, "patrol") << f;
  EXPECT_NEAR(at(120).at.x, -306.45f, 0.011f);
  EXPECT_NEAR(at(120).at.y, 746.83f, 0.011f);
  EXPECT_EQ(at(165).state, "chase");
  EXPECT_EQ(at(174).state, "chase");
  EXPECT_EQ(at(175).state, "strike");
  EXPECT_EQ(at(175).energy, 90);
  int held = 0;
  for (int f = 2; f <= 300; ++f) {
    held = at(f).at == at(f - 1).at ? held + 1 : 0;
    EXPECT_LE(held, 31) << f;
  }
  EXPECT_EQ(output("wall").find("Error"), std::string::npos) << output("wall");
}

// The chase's approach, the hero standing once the enemy has taken it up:
// every strike takes 10 of its energy, and the HUD's energy bar slides in
// at the top left, at half scale: its green fill 128 x 1.25 pixels at full
// energy, cut to what is left, the bar's heart left of it. Before the first
// strike and after the restart the bar is out of sight above the picture.
// The tenth strike takes the last 10: the hero restarts at the start, the
// level's checkpoint until another is taken, with full energy, the enemy
// back at its own start on its patrol.
TEST_F(NpcDemoRun, TheEnemysStrikesEmptyTheEnergyBarAndTheHeroRestartsAtItsCheckpoint) {
  ASSERT_EQ(runWithKeys("1 pad -700 700 0\n12 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=340", "-shot=" + root + "full.tga@1", "-shot=" + root + "ninety.tga@60",
                         "-shot=" + root + "ten.tga@310", "-shot=" + root + "restarted.tga@330"},
                        "energy"),
            0)
      << output("energy");
  const std::vector<EnemyFrame> frames = enemyFrames("energy");
  ASSERT_EQ(frames.size(), 340u) << output("energy");
  const auto at = [&](int frame) -> const EnemyFrame& { return frames[size_t(frame - 1)]; };
  for (int strike = 0; strike < 9; ++strike) {
    const int frame = 41 + 31 * strike;
    EXPECT_EQ(at(frame - 1).energy, 100 - 10 * strike) << frame;
    EXPECT_EQ(at(frame).energy, 90 - 10 * strike) << frame;
  }
  EXPECT_EQ(at(319).energy, 10);
  EXPECT_EQ(at(319).state, "chase");
  // The last strike: the restart is asked for with the energy full again,
  // and done by the next frame.
  EXPECT_EQ(at(320).state, "strike");
  EXPECT_EQ(at(320).energy, 100);
  EXPECT_GT(at(320).hero.y, 300);
  for (int f = 321; f <= 340; ++f) {
    EXPECT_EQ(at(f).hero, ePoint3(0, 160, -70)) << f;
    EXPECT_EQ(at(f).energy, 100) << f;
    EXPECT_EQ(at(f).state, "patrol") << f;
  }
  EXPECT_EQ(at(321).at, at(1).at);
  // The bar's fill along three rows across it: its green pixels run from
  // x 81, as long as the energy is a share of 100.
  const auto fill = [](const eBitmap* picture) {
    std::vector<int> lengths;
    for (int32_t y : {40, 45, 50}) {
      int n = 0, first = -1;
      for (int32_t x = 0; x < 800; ++x) {
        const uint32_t c = pixel(picture, x, y);
        if (channel(c, 1) > 150 && channel(c, 0) < 150 && channel(c, 2) < 150) {
          ++n;
          if (first < 0) first = x;
        }
      }
      EXPECT_TRUE(n == 0 || first == 81) << y << " " << first;
      lengths.push_back(n);
    }
    return lengths;
  };
  const auto heart = [](const eBitmap* picture) {
    int n = 0;
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 140; ++x) {
        const uint32_t c = pixel(picture, x, y);
        n += channel(c, 0) > 180 && channel(c, 1) < 90 && channel(c, 2) < 110;
      }
    return n;
  };
  eRef<eBitmap> full = shot("full.tga"), ninety = shot("ninety.tga"), ten = shot("ten.tga"),
                restarted = shot("restarted.tga");
  ASSERT_EQ(full->_width, 800);
  ASSERT_EQ(ninety->_width, 800);
  ASSERT_EQ(ten->_width, 800);
  ASSERT_EQ(restarted->_width, 800);
  for (int n : fill(ninety)) EXPECT_NEAR(n, 143, 1);
  for (int n : fill(ten)) EXPECT_NEAR(n, 15, 1);
  for (const eBitmap* hidden : {full.get(), restarted.get()}) {
    for (int n : fill(hidden)) EXPECT_EQ(n, 0);
    EXPECT_EQ(heart(hidden), 0);
  }
  EXPECT_GT(heart(ninety), 250);
  EXPECT_GT(heart(ten), 250);
  EXPECT_EQ(output("energy").find("Error"), std::string::npos) << output("energy");
}

// The hero stands at its start while the enemy's patrol comes by: the enemy
// chases it and strikes from its right, and each time a strike ends it steps
// a stride nearer. Its body is solid: once it meets the hero's, the hero is
// pushed aside and the two stay 55 apart, where bodies that let each other
// through would close in a stride at a time.
TEST_F(NpcDemoRun, TheEnemysBodyHoldsTheHeroOff) {
  playStanding();
  const std::vector<EnemyFrame> frames = enemyFrames("standing");
  ASSERT_EQ(frames.size(), size_t(kStandingFrames)) << output("standing");
  const auto at = [&](int frame) -> const EnemyFrame& { return frames[size_t(frame - 1)]; };
  const auto distance = [&](int frame) { return (at(frame).at - at(frame).hero).length(); };
  EXPECT_EQ(at(340).state, "chase");
  const struct {
    int frame;
    const char* state;
    ePoint3 hero;
    float apart;
  } steps[] = {
      {341, "strike", {0, 160, -70}, 71.34f},  {372, "strike", {0, 160, -70}, 61.35f},
      {403, "strike", {-3.51f, 158.99f, -70}, 55.0f}, {434, "strike", {-13.12f, 156.22f, -70}, 55.01f},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.frame);
    EXPECT_EQ(at(s.frame).state, s.state);
    EXPECT_EQ(at(s.frame).hero, s.hero);
    EXPECT_NEAR(distance(s.frame), s.apart, 0.011f);
  }
  for (int f = 1; f <= 450; ++f) EXPECT_GE(distance(f), 54.99f) << f;
}

// The chase's approach, the hero standing once the enemy has taken it up;
// once it strikes, 77 off to the hero's left, the stick points at it, a
// little behind its centre (91 degrees off the hero's heading: a turn round
// at once; the follow camera, 640 back, hardly turned), and stays. The
// hero walks into the enemy and its body stops it 55 from the enemy's
// centre: for 24 frames it moves at most 2.8 a frame where a free step is
// 15, sliding along the body as the follow camera, swinging round behind it,
// turns the stick's way with it; never nearer than 55. The enemy strikes on and,
// its strike over, chases again and strikes anew.
TEST_F(NpcDemoRun, TheHeroWalkingIntoTheEnemyIsStoppedByItsBody) {
  ASSERT_EQ(runWithKeys("1 pad -700 700 0\n12 pad 0 0 0\n42 pad -990 -140 0\n", {"-dialog=accept", "-frames=72"},
                        "into"),
            0)
      << output("into");
  const std::vector<EnemyFrame> frames = enemyFrames("into");
  ASSERT_EQ(frames.size(), 72u) << output("into");
  const auto at = [&](int frame) -> const EnemyFrame& { return frames[size_t(frame - 1)]; };
  const auto distance = [&](int frame) { return (at(frame).at - at(frame).hero).length(); };
  EXPECT_EQ(at(41).state, "strike");
  EXPECT_EQ(at(42).hero, ePoint3(-7.78f, 324.70f, -70));
  EXPECT_NEAR(distance(42), 76.80f, 0.011f);
  EXPECT_NEAR(distance(43), 63.62f, 0.011f);
  EXPECT_EQ(at(44).hero, ePoint3(-30.41f, 330.18f, -70));
  EXPECT_NEAR(distance(44), 55.60f, 0.011f);
  for (int f = 45; f <= 68; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(at(f).state, "strike");
    EXPECT_EQ(at(f).at, at(44).at);
    EXPECT_LT((at(f).hero - at(f - 1).hero).length(), 2.81f);
  }
  for (int f = 1; f <= 72; ++f) EXPECT_GE(distance(f), 54.99f) << f;
  EXPECT_EQ(at(71).state, "chase");
  EXPECT_EQ(at(72).state, "strike");
  EXPECT_EQ(at(72).energy, 80);
  EXPECT_EQ(output("into").find("Error"), std::string::npos) << output("into");
}

// Snow falls around the camera: lit flakes over the background's grey in
// the upper third of the picture (colourless and brighter than it); a
// frame later, the view unchanged, the flakes have moved on: the grey shows
// where some were, and others light pixels that showed the grey before.
TEST_F(NpcDemoRun, SnowFallsAroundTheCamera) {
  playStanding();
  const std::vector<EnemyFrame> frames = enemyFrames("standing");
  ASSERT_EQ(frames.size(), size_t(kStandingFrames)) << output("standing");
  EXPECT_EQ(frames[1].view.eye, frames[2].view.eye);
  EXPECT_EQ(frames[1].view.look, frames[2].view.look);
  eRef<eBitmap> first = shot("snow2.tga"), second = shot("snow3.tga");
  ASSERT_EQ(first->_width, 800);
  ASSERT_EQ(second->_width, 800);
  const auto grey = [](uint32_t c) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(channel(c, k) - 127) > 2) return false;
    return true;
  };
  const auto flake = [](uint32_t c) {
    const int lo = std::min({channel(c, 0), channel(c, 1), channel(c, 2)});
    const int hi = std::max({channel(c, 0), channel(c, 1), channel(c, 2)});
    return lo > 160 && hi - lo < 12;
  };
  int lit = 0, left = 0, arrived = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      const uint32_t a = pixel(first, x, y), b = pixel(second, x, y);
      lit += flake(a);
      left += flake(a) && grey(b);
      arrived += grey(a) && flake(b);
    }
  EXPECT_GT(lit, 500);
  EXPECT_GT(left, 200);
  EXPECT_GT(arrived, 200);
}

// The crate beside the ledge's top falls when the level begins, its speed
// growing by the gravity factor of 5 each tick, and lands on the floor.
TEST_F(NpcDemoRun, TheCrateFallsFromBesideTheLedgeOntoTheFloor) {
  playStanding();
  std::vector<float> heights;
  std::vector<int> landed;
  std::istringstream in(output("standing"));
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" crate ");
    ePoint3 p;
    if (!line.starts_with("frame ") || at == std::string::npos ||
        std::sscanf(line.c_str() + at, " crate %f %f %f", &p.x, &p.y, &p.z) != 3)
      continue;
    EXPECT_EQ(p.x, demo::kCrateAt[0]);
    EXPECT_EQ(p.y, demo::kCrateAt[1]);
    heights.push_back(p.z);
    if (line.ends_with(" floor")) landed.push_back(int(heights.size()));
  }
  // Frame 1 holds it at the ledge's top (200 over the floor at -70); from
  // frame 10 on it lies on the floor.
  std::vector<float> expected = {130, 125, 115, 100, 80, 55, 25, -10, -50};
  std::vector<int> floor;
  while (expected.size() < size_t(kStandingFrames)) {
    expected.push_back(-70);
    floor.push_back(int(expected.size()));
  }
  EXPECT_EQ(heights, expected);
  EXPECT_EQ(landed, floor);
}


// The crate after its fall, on the floor at the foot of its ledge: out of
// the first view, it comes into the picture once the hero, its stick pushed
// left and a little back, has turned left and circled on (the follow camera
// swinging after it) toward the ledge, where the enemy meets it: the crate
// at the picture's left, before the ledge's face.
TEST_F(NpcDemoRun, TheCrateLiesOnTheFloorAtTheLedgesFoot) {
  ASSERT_EQ(runWithKeys("1 pad -1000 -100 0\n17 pad 0 1000 0\n",
                        {"-dialog=accept", "-frames=26", "-shot=" + root + "start.tga@1",
                         "-shot=" + root + "corner.tga@26"},
                        "corner"),
            0)
      << output("corner");
  EXPECT_NE(output("corner").find("frame 26 hero -239.87 177.45 -70.00 "), std::string::npos) << output("corner");
  EXPECT_NE(output("corner").find(" crate -460.00 -100.00 -70.00 floor\n"), std::string::npos) << output("corner");
  // The crate's unlit colour: its pixels and the box they fill.
  struct Patch {
    int count = 0;
    int32_t x0 = 9999, x1 = -1, y0 = 9999, y1 = -1;
  };
  const auto cratePatch = [](const eBitmap* picture) {
    Patch p;
    for (int32_t y = 0; y < picture->_height; ++y)
      for (int32_t x = 0; x < picture->_width; ++x) {
        const uint32_t c = pixel(picture, x, y);
        if (std::abs(channel(c, 0) - 200) >= 4 || std::abs(channel(c, 1) - 140) >= 4 ||
            std::abs(channel(c, 2) - 60) >= 4)
          continue;
        ++p.count;
        p.x0 = std::min(p.x0, x);
        p.x1 = std::max(p.x1, x);
        p.y0 = std::min(p.y0, y);
        p.y1 = std::max(p.y1, y);
      }
    return p;
  };
  eRef<eBitmap> start = shot("start.tga"), corner = shot("corner.tga");
  ASSERT_EQ(corner->_width, 800);
  EXPECT_EQ(cratePatch(start).count, 0);
  const Patch crate = cratePatch(corner);
  EXPECT_GT(crate.count, 1000);
  EXPECT_EQ(crate.x0, 129);
  EXPECT_EQ(crate.x1, 185);
  EXPECT_EQ(crate.y0, 350);
  EXPECT_EQ(crate.y1, 395);
  // Above it the ledge's face in its shade, from above the crate down to
  // its top.
  for (int32_t y : {260, 320}) {
    const uint32_t c = pixel(corner, 157, y);
    EXPECT_LT(channel(c, 0), 100) << y;
    EXPECT_LT(channel(c, 1), 100) << y;
  }
  EXPECT_EQ(output("corner").find("Error"), std::string::npos) << output("corner");
}

}  // namespace
