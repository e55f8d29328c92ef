// The lake played by the program under a scripted pad, read back from the
// frame log and a screenshot: the hero walks to the jetty, boards the motor
// boat, drives it out onto the lake and three times round the race's circle
// ahead of the three computer boats, under the boat's corridor camera; in a
// second run (8 s) it walks into the lake, swims, dives and looks through
// its binoculars while a flier goes with the stick; in a third it
// rides the swamp channel, walks under the ears, hangs from a ledge and
// walks off the platform over a float into a pool, out of the rain that
// falls over the lake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/zib2/demo_run_fixture.h"

namespace {

class LakeRun : public GameFlowKeys {
 protected:
  void SetUp() override {
    GameFlowKeys::SetUp();
    playAlone("lake", 2);
  }
};

// The number after the key in the line, or -1 without the key.
float number(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  return at == std::string::npos ? -1 : std::stof(line.substr(at + key.size()));
}

// The word after the key in the line, or "" without the key.
std::string word(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return line.substr(from, line.find(' ', from) - from);
}

std::string stick(int frame, int x, int y = 0, int buttons = 0) {
  return std::to_string(frame) + " pad " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons) +
         "\n";
}

// The stick held left turns the walking hero round behind its camera into
// the jetty's zone; the boat sets out north, turns west with the stick
// still left, runs straight with it let go and turns round the race's
// circle with it held left again.
const std::string kRace = stick(5, -1000) + stick(36, 0) + stick(60, -1000);
constexpr int kBoardFrame = 21, kRaceFrame = 63, kLapFrames = 60;
// The kite's follower is told it is at its way's end in this frame.
constexpr int kKiteSouthFrame = 375;

bool heroBlue(uint32_t c) { return channel(c, 2) - std::max(channel(c, 0), channel(c, 1)) > 100; }
bool water(uint32_t c) {
  return channel(c, 2) > 130 && channel(c, 1) > 90 && channel(c, 1) < 150 && channel(c, 0) < 80;
}

TEST_F(LakeRun, TheBoatWinsTheRaceUnderItsCorridorCamera) {
  ASSERT_EQ(runWithKeys(kRace, {"-dialog=accept", "-frames=250", "-shot=" + root + "boat.tga@150"}, "lake"), 0)
      << output("lake") << output("lake.err");
  const std::map<int, std::string> lines = frames("lake");
  ASSERT_EQ(lines.size(), 250u) << output("lake");
  const std::string& boarded = lines.at(kBoardFrame);
  // On foot under the follow camera until the jetty, then the boat under
  // its corridor camera, from the cruise speed's minimum (40) up by 1 a
  // frame at full throttle to its maximum (80).
  EXPECT_EQ(firstFrame(lines, " state Boat"), kBoardFrame) << "no boat";
  for (const auto& [frame, line] : lines) {
    const bool boat = frame >= kBoardFrame;
    EXPECT_NE(line.find(boat ? " state Boat " : " state Walk "), std::string::npos) << line;
    EXPECT_EQ(word(line, " camera "), boat ? "eMotorboatCameraCtrl4" : "eFollowCameraCtrl") << line;
    if (boat) {
      EXPECT_EQ(number(line, " boat "), std::min(80, 41 + frame - kBoardFrame)) << line;
    }
  }
  // The hero stands at its start until the stick moves it: the boat's
  // state, waiting, leaves its animation alone. The boat sets out north
  // from the jetty, as the hero started.
  EXPECT_EQ(lines.at(4).find("frame 4 hero 0.00 160.00 -70.00 "), 0u) << lines.at(4);
  EXPECT_EQ(boarded.find("frame 21 hero -187.19 107.58 -70.00 "), 0u) << boarded;
  EXPECT_EQ(lines.at(kBoardFrame + 1).find("frame 22 hero -188.87 154.55 -70.00 "), 0u) << lines.at(kBoardFrame + 1);

  // The race from the start's zone: lap 1, each lap 60 frames at full speed
  // (the circle is 4800 round), first all the way, won as the fourth lap begins.
  EXPECT_EQ(firstFrame(lines, " race "), kRaceFrame) << "no race";
  for (int lap = 1; lap <= 3; ++lap)
    EXPECT_NE(lines.at(kRaceFrame + kLapFrames * (lap - 1)).find(" race Race lap " + std::to_string(lap) + " place 1 "),
              std::string::npos)
        << "lap " << lap;
  const int won = firstFrame(lines, " race win");
  EXPECT_EQ(won, kRaceFrame + 3 * kLapFrames) << "not won";
  EXPECT_NE(lines.at(won).find(" race win lap 4 place 1 time 181 "), std::string::npos) << lines.at(won);
  EXPECT_EQ(firstFrame(lines, "place 2"), 0);
  EXPECT_EQ(firstFrame(lines, "race Lost"), 0);

  // The rain falls over the open water alone: no drop rings the shore or
  // the water near it, and the corridor camera's eye, high over the boat,
  // sees the water below the rain's reach.
  for (const auto& [frame, line] : lines) EXPECT_NE(line.find(" rain 0 0 "), std::string::npos) << line;

  // The corridor camera in the second lap: the hero's blue block near the
  // middle of the window, ahead of and below the eye, the lake's blue water
  // over the lower half, the race's frames over the top.
  eRef<eBitmap> shot = this->shot("boat.tga");
  ASSERT_EQ(shot->_width, 800);
  int hero = 0, heroX = 0, lake = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint32_t c = pixel(shot, x, y);
      if (heroBlue(c)) {
        ++hero;
        heroX += x;
      }
      if (y >= 300 && water(c)) ++lake;
    }
  ASSERT_GT(hero, 1000) << root << "boat.tga";
  EXPECT_NEAR(heroX / hero, 530, 60);
  EXPECT_GT(lake, 800 * 300 * 8 / 10);
  EXPECT_GT(brightness(pixel(shot, 48, 60)), 650) << "the lap's frame";
  // The rain's pale streaks over the grey sky above the lake.
  int streaks = 0;
  for (int y = 120; y < 200; ++y)
    for (int x = 200; x < 800; ++x) {
      const uint32_t c = pixel(shot, x, y);
      const int low = std::min({channel(c, 0), channel(c, 1), channel(c, 2)});
      const int high = std::max({channel(c, 0), channel(c, 1), channel(c, 2)});
      if (high - low <= 12 && brightness(c) > 3 * 160) ++streaks;
    }
  EXPECT_GT(streaks, 50) << root << "boat.tga";

  // A second run logs the same frames, view included.
  ASSERT_EQ(runWithKeys(kRace, {"-dialog=accept", "-frames=250"}, "again"), 0) << output("again");
  EXPECT_EQ(frames("again"), lines);
}

// The hero walks off the shore into the lake and swims 8 below the water,
// where a stroke (the third pad button) carries it some 105 on. The stick
// held forward pitches it down: two strokes then dive it 99 deeper; held
// back it levels out again, and two strokes carry it on almost level; then
// it looks through its binoculars. The flier south of the shore goes with
// the stick all the while.
TEST_F(LakeRun, TheHeroSwimsDivesAndLooksThroughItsBinoculars) {
  const std::string keys = stick(5, -1000) + stick(17, 0, 1000) + stick(60, 0, 0) + stick(70, 0, 0, 4) +
                           stick(71, 0, 0) + stick(80, 0, 1000) + stick(120, 0, 0, 4) + stick(121, 0, 0) +
                           stick(135, 0, 0, 4) + stick(136, 0, 0) + stick(150, 0, -1000) + stick(190, 0, 0, 4) +
                           stick(191, 0, 0) + stick(205, 0, 0, 4) + stick(206, 0, 0, 16) + stick(226, 0, 0);
  ASSERT_EQ(runWithKeys(keys,
                        {"-dialog=accept", "-frames=246", "-shot=" + root + "binoculars.tga@225",
                         "-shot=" + root + "unmasked.tga@246"},
                        "swim"),
            0)
      << output("swim") << output("swim.err");
  const std::map<int, std::string> lines = frames("swim");
  ASSERT_EQ(lines.size(), 246u) << output("swim");
  EXPECT_EQ(firstFrame(lines, " state Fall "), 50) << "not off the shore";
  EXPECT_EQ(firstFrame(lines, " state Swim "), 54) << "no swim";
  for (const auto& [frame, line] : lines)
    EXPECT_EQ(word(line, " camera "), "eFollowCameraCtrl") << line;
  const auto at = [&](int frame, const char* where) {
    return lines.at(frame).find("frame " + std::to_string(frame) + " hero " + where + " ") == 0;
  };
  // Still without a stroke; the stroke's glide.
  EXPECT_TRUE(at(56, "-680.00 357.48 -86.00")) << lines.at(56);
  EXPECT_TRUE(at(70, "-680.00 357.48 -86.00")) << lines.at(70);
  EXPECT_TRUE(at(71, "-680.52 367.45 -86.65")) << lines.at(71);
  EXPECT_TRUE(at(90, "-685.50 462.11 -92.92")) << lines.at(90);
  EXPECT_TRUE(at(120, "-685.50 462.11 -92.92")) << lines.at(120);
  // The dive, then on almost level.
  EXPECT_TRUE(at(155, "-694.79 638.63 -191.71")) << lines.at(155);
  EXPECT_TRUE(at(190, "-694.79 638.63 -191.71")) << lines.at(190);
  EXPECT_TRUE(at(225, "-705.40 840.43 -204.79")) << lines.at(225);
  // Under water the bubbles and the plankton show, placing their flakes
  // in the view.
  EXPECT_EQ(firstFrame(lines, " bubbles "), 54) << "no bubbles";
  for (int frame = 54; frame <= 246; ++frame) {
    const std::string& line = lines.at(frame);
    EXPECT_NE(line.find(" state Swim "), std::string::npos) << line;
    EXPECT_NE(line.find(" bubbles 1.00 "), std::string::npos) << line;
    EXPECT_NE(line.find(" plankton 1.00 "), std::string::npos) << line;
    EXPECT_GT(number(line, " bubbles 1.00 "), 50) << line;
    EXPECT_GT(number(line, " plankton 1.00 "), 50) << line;
  }

  // Gliding on after the last stroke, the subjective view's button held 20
  // frames (206 to 225): the view opens a step a frame, easing the eye in
  // toward the hero (its distance factor 0.5 at 15, 0.2222 at 20), the hero
  // hidden past 15, where the binoculars' mask slides down over the screen
  // in 4 frames and holds. Let go, the mask slides up again and holds just
  // past its start, the view winds out a step a frame, the hero shows below
  // 3 and both are gone at 0.
  EXPECT_EQ(firstFrame(lines, " subjective "), 207) << "no subjective view";
  for (int frame = 207; frame <= 245; ++frame) {
    const std::string& line = lines.at(frame);
    EXPECT_EQ(number(line, " subjective "), frame <= 226 ? frame - 206 : 246 - frame) << line;
    EXPECT_NE(line.find(frame >= 222 && frame <= 242 ? " hidden " : " shown "), std::string::npos) << line;
  }
  EXPECT_NE(lines.at(221).find(" subjective 15.00 0.5000 shown "), std::string::npos) << lines.at(221);
  EXPECT_NE(lines.at(226).find(" subjective 20.00 0.2222 hidden "), std::string::npos) << lines.at(226);
  EXPECT_EQ(firstFrame(lines, " binoculars "), 222) << "no binoculars";
  const char* mask[] = {"1.00 -360.00", "2.00 -240.00", "3.00 -120.00", "4.00 0.00", "4.00 0.00",
                        "3.00 -120.00", "2.00 -240.00", "1.00 -360.00", "0.00 -480.00"};
  for (int frame = 222; frame <= 245; ++frame) {
    const std::string shows = std::string(" binoculars ") + (frame <= 230 ? mask[frame - 222] : "-1.00 -480.00") + " ";
    EXPECT_NE(lines.at(frame).find(shows), std::string::npos) << lines.at(frame);
  }
  EXPECT_EQ(lines.at(246).find(" subjective "), std::string::npos) << lines.at(246);
  EXPECT_EQ(lines.at(246).find(" binoculars "), std::string::npos) << lines.at(246);
  // The eye, 160 behind the hero across the water before, comes within 36
  // of it and goes back out.
  const auto reach = [&](int frame) {
    const std::string& line = lines.at(frame);
    std::istringstream hero(line.substr(line.find(" hero ") + 6)), eye(line.substr(line.find(" eye ") + 5));
    float h[2], e[2];
    hero >> h[0] >> h[1];
    eye >> e[0] >> e[1];
    return std::hypot(e[0] - h[0], e[1] - h[1]);
  };
  EXPECT_NEAR(reach(205), 160.00, 0.01);
  EXPECT_NEAR(reach(226), 35.56, 0.01);
  EXPECT_NEAR(reach(246), 160.00, 0.01);
  // The mask seen: black beside and below the two eyepieces, the view
  // within them; gone once the view has closed.
  eRef<eBitmap> masked = shot("binoculars.tga"), unmasked = shot("unmasked.tga");
  for (const auto& [x, y] : {std::pair{5, 300}, {795, 300}, {400, 585}, {5, 595}, {795, 595}, {400, 130}}) {
    EXPECT_EQ(brightness(pixel(masked, x, y)), 0) << x << " " << y;
    EXPECT_GT(brightness(pixel(unmasked, x, y)), 200) << x << " " << y;
  }
  for (const auto& [x, y] : {std::pair{240, 300}, {560, 300}, {400, 300}})
    EXPECT_GT(brightness(pixel(masked, x, y)), 200) << x << " " << y;

  // The flier, free of collision and of the hero, moves 1 a frame by the
  // stick held the frame before, across (the stick right +x, forward -y);
  // nothing turns the second stick, which would raise it.
  std::map<int, std::pair<int, int>> sticks;
  std::istringstream rows(keys);
  for (std::string row; std::getline(rows, row);) {
    std::istringstream in(row);
    int frame = 0, x = 0, y = 0;
    std::string pad;
    in >> frame >> pad >> x >> y;
    sticks[frame] = {x, y};
  }
  float x = 300, y = -900;
  std::pair<int, int> held{0, 0};
  for (int frame = 1; frame <= 246; ++frame) {
    if (frame > 1) {
      x += float(held.first) / 1000;
      y -= float(held.second) / 1000;
    }
    if (const auto row = sticks.find(frame); row != sticks.end()) held = row->second;
    char place[64];
    std::snprintf(place, sizeof place, " flier %.2f %.2f 30.00 ", double(x), double(y));
    EXPECT_NE(lines.at(frame).find(place), std::string::npos) << place << lines.at(frame);
  }
  EXPECT_EQ(x, 288) << "the stick's 12 frames left";
  EXPECT_EQ(y, -943) << "its 43 forward, 40 and 40 back";
}

// The course east of the shore in a third run: the stick turned right and
// then held forward carries the hero north-east (0.88, 0.47) onto the swamp
// channel (x 900 to 1900), under the ears' ceiling (x 2100 to 2500, 170 over
// the floor) and to the platform's ledge (x 2700, z 100). The jump button
// (frame 125) takes it up to the ears, again (160) down, again (185) onto
// the ledge, and again (200) up over it, where it stands from frame 214
// while the platform's director rings the bell and shows the cameras, 30
// frames each, the kite's camera following a spline hint and the torpedo
// sight; then (frame 426) it walks on east off the platform.
TEST_F(LakeRun, TheHeroRidesTheSwampWalksUnderTheEarsAndHangsFromTheLedge) {
  const std::string keys = stick(5, 1000) + stick(17, 0, 1000) + stick(125, 0, 1000, 1) + stick(126, 0, 1000) +
                           stick(160, 0, 1000, 1) + stick(161, 0, 1000) + stick(185, 0, 1000, 1) +
                           stick(186, 0, 1000) + stick(200, 0, 1000, 1) + stick(201, 0, 1000) + stick(214, 0, 0) + stick(426, 0, 1000);
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=560", "-shot=" + root + "torpedo.tga@405",
                               "-shot=" + root + "plain.tga@425", "-shot=" + root + "rain.tga@500"},
                        "course"),
            0)
      << output("course") << output("course.err");
  const std::map<int, std::string> lines = frames("course");
  ASSERT_EQ(lines.size(), 560u) << output("course");
  const auto at = [&](int frame, const char* where) {
    return lines.at(frame).find("frame " + std::to_string(frame) + " hero " + where + " ") == 0;
  };
  const auto hero = [&](int frame, int axis) {
    std::istringstream in(lines.at(frame).substr(lines.at(frame).find(" hero ") + 6));
    float p[3];
    in >> p[0] >> p[1] >> p[2];
    return p[axis];
  };
  // The swamp ride from the channel's first step to the floor beyond it:
  // its speed limit from 80 up 2 a frame to the maximum, 100, the hero's
  // speed from the walk's 15 up 1 a frame (the forward push), 49 at the end;
  // the motor-boat camera 150 over the channel, looking down its track.
  EXPECT_EQ(firstFrame(lines, " state SwampRide "), 73) << "no swamp ride";
  EXPECT_TRUE(at(73, "909.11 488.19 -70.00")) << lines.at(73);
  for (int frame = 73; frame <= 107; ++frame) {
    const std::string& line = lines.at(frame);
    ASSERT_NE(line.find(" state SwampRide swamp "), std::string::npos) << line;
    std::istringstream in(line.substr(line.find(" swamp ") + 7));
    float limit = 0, speed = 0;
    in >> limit >> speed;
    EXPECT_EQ(limit, std::min(100, 80 + 2 * (frame - 73))) << line;
    EXPECT_EQ(speed, 15 + frame - 73) << line;
    EXPECT_NE(line.find(" camera eMotorboatCameraCtrl eye "), std::string::npos) << line;
    std::istringstream look(line.substr(line.find(" 80.00 look ") + 12));
    float lx = 0, ly = 0;
    look >> lx >> ly;
    EXPECT_NEAR(lx, 0.8513, 2e-4) << line;
    EXPECT_NEAR(ly, 0.4390, 2e-4) << line;
  }
  EXPECT_TRUE(at(107, "1891.28 994.50 -70.00")) << lines.at(107);
  EXPECT_NE(lines.at(108).find(" state Walk "), std::string::npos) << "the ride does not end";
  EXPECT_EQ(word(lines.at(108), " camera "), "eFollowCameraCtrl") << lines.at(108);

  // The jump under the ears' ceiling hangs the hero 110 under it (z -10),
  // 60 over the floor, where the animation's stride walks it 5 a frame: 160
  // in 32 frames; the jump button lets go.
  EXPECT_EQ(firstFrame(lines, " state EarWalk "), 127) << "no ear walk";
  EXPECT_TRUE(at(128, "2193.50 1150.28 -10.00")) << lines.at(128);
  EXPECT_TRUE(at(160, "2335.73 1223.56 -10.00")) << lines.at(160);
  for (int frame = 128; frame <= 160; ++frame)
    EXPECT_NE(lines.at(frame).find(" -10.00 medals "), std::string::npos) << lines.at(frame);
  EXPECT_NEAR(std::hypot(hero(160, 0) - hero(128, 0), hero(160, 1) - hero(128, 1)), 160, 0.05);
  EXPECT_NE(lines.at(161).find(" state Fall "), std::string::npos) << lines.at(161);
  EXPECT_NE(lines.at(168).find(" state Walk "), std::string::npos) << lines.at(168);

  // The jump at the platform grabs its ledge: the hero hangs 40 out from it
  // and 80 under its top, still, until the jump button climbs it over onto
  // the top.
  EXPECT_EQ(firstFrame(lines, " state Hang "), 186) << "no edge hang";
  for (int frame = 188; frame <= 200; ++frame) EXPECT_TRUE(at(frame, "2660.00 1415.34 20.00")) << lines.at(frame);
  EXPECT_NE(lines.at(201).find(" state Jump "), std::string::npos) << lines.at(201);
  EXPECT_EQ(firstFrame(lines, " 100.00 medals "), 215) << "not over the ledge";
  EXPECT_TRUE(at(215, "2817.75 1517.04 100.00")) << lines.at(215);

  // On the platform: the view pulled toward the lookout from the hero's
  // landing, then each post kept in view 30 frames (the plain one north of
  // the hero turns the look from 32 degrees to 84, round toward it; the
  // circling one and the quarter-turning one each their own way), then the
  // level camera south-west of the platform, then the hero's camera again.
  // The rock beyond the platform holds the eye 120.99 high all along.
  const struct {
    int from, to;
    const char* shows;
    const char* look;  // at the last frame
  } views[] = {
      {211, 240, " target eDoubleCameraTarget ", " look 0.8142 0.4931 0.3063 "},
      {241, 270, " second eSecondCameraTarget ", " look 0.1143 0.9450 0.3063 "},
      {271, 300, " second eOctopussy2ndTarget ", " look 0.7956 0.5227 0.3063 "},
      {301, 330, " second eGT2ndTarget ", " look 0.7836 0.5406 0.3063 "},
      {331, 360, " camera level platformCamera eye 2500.00 1200.00 400.00 ", " look 0.6300 0.6286 -0.4560 "},
  };
  for (const auto& v : views) {
    EXPECT_EQ(firstFrame(lines, v.shows), v.from) << "not shown: " << v.shows;
    for (int frame = v.from; frame <= v.to; ++frame) {
      EXPECT_NE(lines.at(frame).find(v.shows), std::string::npos) << lines.at(frame);
      if (frame >= 215) {
        EXPECT_TRUE(at(frame, "2817.75 1517.04 100.00")) << lines.at(frame);
      }
    }
    EXPECT_EQ(lines.at(v.to + 1).find(v.shows), std::string::npos) << lines.at(v.to + 1);
    EXPECT_NE(lines.at(v.to).find(v.look), std::string::npos) << lines.at(v.to);
  }
  for (int frame : {240, 270, 300, 330})
    EXPECT_NE(lines.at(frame).find(" 120.99 look "), std::string::npos) << lines.at(frame);
  EXPECT_EQ(firstFrame(lines, " deflect "), 208) << "no deflector";
  // Then the kite's camera, whose target is its follower's point on the
  // kite's way instead of the hero: the way's north end, then (told it is at
  // the end) the south end; the eye looks at that point, 120 over it, from
  // well away from the hero; the hero's camera is back with the sight.
  EXPECT_EQ(firstFrame(lines, " camera eSplineHintFollowCameraCtrl "), 361) << "no spline-hint camera";
  for (int frame = 361; frame <= 390; ++frame) {
    const std::string& line = lines.at(frame);
    const bool north = frame < kKiteSouthFrame;
    EXPECT_NE(line.find(north ? " camera eSplineHintFollowCameraCtrl hint 3050.00 1750.00 100.00 0.00 eye "
                              : " camera eSplineHintFollowCameraCtrl hint 3050.00 1300.00 100.00 1.00 eye "),
              std::string::npos)
        << line;
    EXPECT_TRUE(at(frame, "2817.75 1517.04 100.00")) << line;
    std::istringstream in(line.substr(line.find(" eye ") + 5));
    std::string key;
    float eye[3], look[3];
    in >> eye[0] >> eye[1] >> eye[2] >> key >> look[0] >> look[1] >> look[2];
    const float to[3] = {3050 - eye[0], (north ? 1750 : 1300) - eye[1], 100 + 120 - eye[2]};
    const float length = std::hypot(to[0], to[1], to[2]);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(look[axis], to[axis] / length, 2e-3) << line;
  }
  EXPECT_NE(lines.at(361).find(" eye 3030.19 2034.47 247.15 look 0.0692 -0.9931 -0.0946 "), std::string::npos)
      << lines.at(361);
  EXPECT_NE(lines.at(391).find(" camera eFollowCameraCtrl eye "), std::string::npos) << lines.at(391);

  // The bell rung as the hero comes over the ledge: the hum on its box
  // emitter and the chime on its directional one start their voices the
  // next frame, louder as the hero lands 135 from the bell, within the box's
  // inner extent (full volume, centred); the one-second chime ends (when
  // exactly, the mixer's thread decides), the looped hum goes on.
  EXPECT_EQ(firstFrame(lines, " boxEmiter "), 211) << "no sound";
  EXPECT_NE(lines.at(211).find(" boxEmiter off 0.919 -0.002 dirEmiter off 0.865 -0.032 "), std::string::npos)
      << lines.at(211);
  EXPECT_NE(lines.at(212).find(" boxEmiter on 0.949 -0.002 dirEmiter on 0.886 -0.033 "), std::string::npos)
      << lines.at(212);
  EXPECT_NE(lines.at(215).find(" boxEmiter on 1.000 0.000 dirEmiter on 0.949 -0.039 "), std::string::npos)
      << lines.at(215);
  EXPECT_EQ(lines.at(300).find(" dirEmiter "), std::string::npos) << lines.at(300);
  EXPECT_NE(lines.at(430).find(" boxEmiter on 1.000 0.000 "), std::string::npos) << lines.at(430);
  EXPECT_NE(lines.at(560).find(" boxEmiter on "), std::string::npos) << lines.at(560);

  // The caustic on the ears' ceiling steps through its 32 frames, 1.2 a
  // frame, all the run.
  for (int frame = 2; frame <= 560; ++frame) {
    const int step = (int(number(lines.at(frame), " caustic ")) - int(number(lines.at(frame - 1), " caustic ")) + 32) % 32;
    EXPECT_TRUE(step == 1 || step == 2) << lines.at(frame);
  }
  EXPECT_EQ(number(lines.at(140), " caustic "), 8) << lines.at(140);
  // The torpedo sight for 30 frames after the hero's camera is back: black
  // in the corners, the view clear within its circle, gone after it.
  EXPECT_EQ(firstFrame(lines, " torpedo "), 391) << "no torpedo sight";
  for (int frame = 391; frame <= 420; ++frame) EXPECT_EQ(number(lines.at(frame), " torpedo "), frame - 390);
  EXPECT_EQ(lines.at(421).find(" torpedo "), std::string::npos) << lines.at(421);
  eRef<eBitmap> sight = shot("torpedo.tga"), plain = shot("plain.tga");
  for (const auto& [x, y] : {std::pair{5, 5}, {795, 595}, {5, 595}, {795, 5}, {400, 550}}) {
    EXPECT_EQ(brightness(pixel(sight, x, y)), 0) << x << " " << y;
    EXPECT_GT(brightness(pixel(plain, x, y)), 300) << x << " " << y;
  }
  EXPECT_TRUE(heroBlue(pixel(sight, 400, 300)));
  EXPECT_EQ(brightness(pixel(sight, 200, 300)), 384);

  // Walked on east off the platform the hero lands on the float (its top
  // 40 over the water) in frame 453 and walks on over it while the float
  // sinks under it to 16.46 below its rest, off its far side into the pool,
  // where it swims from frame 466; the float rises back with a damped wave,
  // at rest again from frame 490.
  EXPECT_EQ(firstFrame(lines, " -48.00 medals "), 453) << "not on the float";
  EXPECT_TRUE(at(453, "3178.87 1700.39 -48.00")) << lines.at(453);
  for (int frame = 1; frame <= 454; ++frame) EXPECT_EQ(number(lines.at(frame), " float "), -88) << lines.at(frame);
  for (int frame = 455; frame <= 460; ++frame)
    EXPECT_LT(number(lines.at(frame), " float "), number(lines.at(frame - 1), " float ")) << lines.at(frame);
  EXPECT_FLOAT_EQ(number(lines.at(460), " float "), -104.46f) << lines.at(460);
  EXPECT_NE(lines.at(460).find(" state Fall "), std::string::npos) << lines.at(460);
  EXPECT_FLOAT_EQ(number(lines.at(470), " float "), -101.57f) << lines.at(470);
  EXPECT_FLOAT_EQ(number(lines.at(475), " float "), -80.95f) << lines.at(475);
  EXPECT_NE(lines.at(489).find(" float -87.98 "), std::string::npos) << lines.at(489);
  for (int frame = 490; frame <= 560; ++frame) EXPECT_EQ(number(lines.at(frame), " float "), -88) << lines.at(frame);
  EXPECT_EQ(firstFrame(lines, " state Swim "), 466) << "not in the pool";
  EXPECT_EQ(firstFrame(lines, " bubbles "), 466) << "no bubbles";
  EXPECT_NE(lines.at(560).find(" state Swim "), std::string::npos) << lines.at(560);
  EXPECT_NE(lines.at(560).find(" bubbles 1.00 "), std::string::npos) << lines.at(560);

  // The raft drifts from its spline's start a second into the level, 0.3
  // faster a frame up to 20, trailing ripples (its splash's rings and waves
  // at the start), and stops at the spline's end, its ripples going on.
  EXPECT_NE(lines.at(30).find(" raft 3300.00 300.00 -84.00 0.00 "), std::string::npos) << lines.at(30);
  EXPECT_NE(lines.at(31).find(" raft 3300.20 300.22 -84.00 0.30 ripples 1 1 1 "), std::string::npos) << lines.at(31);
  for (int frame = 31; frame <= 97; ++frame) {
    std::istringstream in(lines.at(frame).substr(lines.at(frame).find(" raft ") + 6));
    float p[4];
    in >> p[0] >> p[1] >> p[2] >> p[3];
    EXPECT_NEAR(p[3], std::min(20.0f, 0.3f * float(frame - 30)), 1e-3) << lines.at(frame);
  }
  EXPECT_EQ(firstFrame(lines, " raft 4975.60 2105.60 -84.00 20.00 "), 186) << "the raft does not stop";
  for (int frame = 31; frame <= 560; ++frame) EXPECT_GE(number(lines.at(frame), " ripples "), 1) << lines.at(frame);

  // It rains only over the lake's open water, far west of the course: no
  // drop rings the course's floors, the platform or the pool.
  for (const auto& [frame, line] : lines) EXPECT_NE(line.find(" rain 0 0 "), std::string::npos) << line;
  // No rain over the grey sky of the pool's view: its streaks drew over
  // 1000 pale pixels there.
  eRef<eBitmap> rain = shot("rain.tga");
  int sky = 0, streaks = 0;
  for (int y = 120; y < 320; ++y)
    for (int x = 200; x < 800; ++x) {
      const uint32_t c = pixel(rain, x, y);
      const int low = std::min({channel(c, 0), channel(c, 1), channel(c, 2)});
      const int high = std::max({channel(c, 0), channel(c, 1), channel(c, 2)});
      if ((c & 0xFFFFFFu) == 0x808080u) ++sky;
      if (high - low <= 12 && brightness(c) > 3 * 160) ++streaks;
    }
  EXPECT_GT(sky, 100000) << root << "rain.tga";
  EXPECT_LT(streaks, 100) << root << "rain.tga";
}

}  // namespace
