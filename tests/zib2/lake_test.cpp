// The lake played by the program under a scripted pad, read back from the
// frame log and a screenshot: the hero walks to the jetty, boards the motor
// boat, drives it out onto the lake and three times round the race's circle
// ahead of the three computer boats, under the boat's corridor camera, the
// race's boxes going once it is won; in another the boat let go in the race
// cruises out of the lake and sets the hero ashore on air, where it falls,
// and the race, lost meanwhile, is raced again; in a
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
#include <utility>
#include <vector>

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

// The stick held back and left walks the hero south-west into the jetty's
// zone; the boat sets out north, turns west with the stick held left, runs
// straight with it let go and turns round the race's circle with it held
// left again. From frame 100 the HUD's show-all button (R1, pad button 4)
// is held too, which slides the energy bar in as the HUD shows it.
const std::string kRace = stick(5, -866, -500) + stick(20, -1000) + stick(35, 0) + stick(59, -1000) +
                          stick(100, -1000, 0, 16);
constexpr int kBoardFrame = 20, kRaceFrame = 62, kLapFrames = 60;
// The race is won as the fourth lap begins; its clock's box stays three
// seconds after, the run goes a little beyond.
constexpr int kWonFrame = kRaceFrame + 3 * kLapFrames, kFinalTimeFrames = 90, kRaceRunFrames = 340;
// The kite's follower is told it is at its way's end in this frame.
constexpr int kKiteSouthFrame = 384;

// The race's screenshots: before it, in its second lap, the frame before it
// is won, 8 frames after, the last frame of the final time and the first
// frame without it.
const std::pair<const char*, int> kRaceShots[] = {
    {"moored", 10}, {"boat", 150}, {"racing", kWonFrame - 1}, {"won", kWonFrame + 8},
    {"final", kWonFrame + kFinalTimeFrames - 1}, {"over", kWonFrame + kFinalTimeFrames}};
// The inside of each of the race's boxes in the 800 x 600 window (its
// overlay place times 1.25, within the rims).
struct RaceBox {
  const char* name;
  int x0, y0, x1, y1;
  bool clock;
};
const RaceBox kRaceBoxes[] = {{"lap", 60, 85, 240, 130, false},
                              {"place", 560, 35, 740, 85, false},
                              {"clock", 315, 30, 485, 100, true}};
// The percentage of the box's pixels that are dark, as its fill is.
int darkShare(const eBitmap* picture, const RaceBox& box) {
  int dark = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) dark += brightness(pixel(picture, x, y)) < 300;
  return 100 * dark / ((box.x1 - box.x0) * (box.y1 - box.y0));
}

bool heroBlue(uint32_t c) { return channel(c, 2) - std::max(channel(c, 0), channel(c, 1)) > 100; }
bool water(uint32_t c) {
  return channel(c, 2) > 130 && channel(c, 1) > 90 && channel(c, 1) < 150 && channel(c, 0) < 80;
}

TEST_F(LakeRun, TheBoatWinsTheRaceUnderItsCorridorCamera) {
  const std::vector<std::string> arguments = {"-dialog=accept", "-frames=" + std::to_string(kRaceRunFrames)};
  std::vector<std::string> shots = arguments;
  for (const auto& [name, frame] : kRaceShots) shots.push_back("-shot=" + root + name + ".tga@" + std::to_string(frame));
  ASSERT_EQ(runWithKeys(kRace, shots, "lake"), 0) << output("lake") << output("lake.err");
  const std::map<int, std::string> lines = frames("lake");
  ASSERT_EQ(lines.size(), size_t(kRaceRunFrames)) << output("lake");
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
  EXPECT_EQ(boarded.find("frame 20 hero -176.04 86.30 -70.00 "), 0u) << boarded;
  EXPECT_EQ(lines.at(kBoardFrame + 1).find("frame 21 hero -177.69 133.27 -70.00 "), 0u) << lines.at(kBoardFrame + 1);

  // The race from the start's zone: lap 1, each lap 60 frames at full speed
  // (the circle is 4800 round), first all the way, won as the fourth lap begins.
  EXPECT_EQ(firstFrame(lines, " race "), kRaceFrame) << "no race";
  for (int lap = 1; lap <= 3; ++lap)
    EXPECT_NE(lines.at(kRaceFrame + kLapFrames * (lap - 1)).find(" race Race lap " + std::to_string(lap) + " place 1 "),
              std::string::npos)
        << "lap " << lap;
  const int won = firstFrame(lines, " race win");
  EXPECT_EQ(won, kWonFrame) << "not won";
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
  ASSERT_GT(hero, 100) << root << "boat.tga";
  EXPECT_NEAR(heroX / hero, 530, 60);
  EXPECT_GT(lake, 800 * 300 * 8 / 10);
  EXPECT_GT(brightness(pixel(shot, 48, 100)), 650) << "the lap's frame";
  // The HUD's energy bar (its green fill) and the race's boxes (their dark
  // fill) both drawn at the top left, neither over the other: the lap's box
  // stands below the bar. Before the race (frame 10) no box shows.
  const auto boxRows = [](const eBitmap* picture) {
    std::vector<int> rows;
    for (int y = 0; y < 200; ++y) {
      int dark = 0;
      for (int x = 50; x < 300; ++x) dark += brightness(pixel(picture, x, y)) < 300;
      if (dark > 180) rows.push_back(y);
    }
    return rows;
  };
  int greenTop = 600, greenBottom = -1, greenLeft = 800, greenRight = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      const uint32_t c = pixel(shot, x, y);
      if (channel(c, 1) > 150 && channel(c, 0) < 150 && channel(c, 2) < 150) {
        greenTop = std::min(greenTop, y), greenBottom = std::max(greenBottom, y);
        greenLeft = std::min(greenLeft, x), greenRight = std::max(greenRight, x);
      }
    }
  ASSERT_GE(greenBottom, 0) << "no energy bar " << root << "boat.tga";
  EXPECT_GT(greenRight - greenLeft, 100) << "the energy bar's fill";
  const std::vector<int> lapBox = boxRows(shot.get());
  ASSERT_FALSE(lapBox.empty()) << "no lap box " << root << "boat.tga";
  EXPECT_GT(lapBox.back() - lapBox.front(), 40) << "the lap box's fill";
  EXPECT_GT(lapBox.front(), greenBottom) << "the lap box below the energy bar";
  int covered = 0;
  for (int y = greenTop; y <= greenBottom; ++y)
    for (int x = greenLeft; x <= greenRight; ++x) covered += brightness(pixel(shot, x, y)) < 300;
  EXPECT_EQ(covered, 0) << "a box over the energy bar " << root << "boat.tga";
  eRef<eBitmap> moored = this->shot("moored.tga");
  ASSERT_EQ(moored->_width, 800);
  EXPECT_TRUE(boxRows(moored.get()).empty()) << "the race's boxes before the race " << root << "moored.tga";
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

  // The race's three boxes while it runs; once won the lap's and the
  // place's go at once, the clock's stays with the final time for three
  // seconds, then goes too.
  for (const auto& [name, frame] : kRaceShots) {
    if (std::string(name) == "moored" || std::string(name) == "boat") continue;
    SCOPED_TRACE(name);
    eRef<eBitmap> picture = this->shot(std::string(name) + ".tga");
    ASSERT_EQ(picture->_width, 800);
    const bool running = frame < won, lingering = frame < won + kFinalTimeFrames;
    for (const RaceBox& box : kRaceBoxes) {
      const int share = darkShare(picture.get(), box);
      EXPECT_EQ(share > 60, box.clock ? lingering : running) << box.name << " " << root << name << ".tga";
      EXPECT_TRUE(share > 60 || share < 5) << box.name << " " << share;
    }
  }

  // A second run logs the same frames, view included.
  ASSERT_EQ(runWithKeys(kRace, arguments, "again"), 0) << output("again");
  EXPECT_EQ(frames("again"), lines);
}

// The race started as above, the stick let go in its first lap: the boat
// cruises on out of the lake and, leaving the boat's zone, sets the hero
// ashore over nothing, where it falls and restarts at the level's start.
// The race goes on without it until the three boats are home: lost, "Try
// again" shown with the final time. The same way again to the jetty and
// into the start, kAgain frames later, races anew from the start.
constexpr int kLetGo = 80, kAgain = 1690;
const std::string kLoseAndRaceAgain = stick(5, -866, -500) + stick(20, -1000) + stick(35, 0) + stick(59, -1000) +
                                      stick(kLetGo, 0) + stick(kAgain + 5, -866, -500) + stick(kAgain + 20, -1000) +
                                      stick(kAgain + 35, 0) + stick(kAgain + 59, -1000);
// The boats' three laps and the start's crossing take 1650 ticks (55 s).
constexpr int kSetAshoreFrame = 135, kRestartFrame = 171, kLostFrame = kRaceFrame + 1649,
              kRaceAgainFrame = kRaceFrame + kAgain, kLoseRunFrames = kRaceAgainFrame + 23;
// Pixels of the try-again text's white in the middle of the window.
int whiteText(const eBitmap* picture) {
  int white = 0;
  for (int y = 280; y < 400; ++y)
    for (int x = 150; x < 650; ++x) {
      const uint32_t c = pixel(picture, x, y);
      white += std::min({channel(c, 0), channel(c, 1), channel(c, 2)}) > 200;
    }
  return white;
}

TEST_F(LakeRun, ARaceNotWonIsRacedAgainAndAHeroSetAshoreOnAirFalls) {
  const int lostShot = kLostFrame + 29, againShot = kRaceAgainFrame + 18;
  ASSERT_EQ(runWithKeys(kLoseAndRaceAgain,
                        {"-dialog=accept", "-frames=" + std::to_string(kLoseRunFrames),
                         "-shot=" + root + "lost.tga@" + std::to_string(lostShot),
                         "-shot=" + root + "again.tga@" + std::to_string(againShot)},
                        "lost"),
            0)
      << output("lost") << output("lost.err");
  const std::map<int, std::string> lines = frames("lost");
  ASSERT_EQ(lines.size(), size_t(kLoseRunFrames)) << output("lost");

  // Set ashore where nothing is under it, the hero falls from the boat's
  // place, never standing, and restarts at the level's start.
  EXPECT_EQ(firstFrame(lines, " state Fall "), kSetAshoreFrame);
  EXPECT_NE(lines.at(kSetAshoreFrame - 1).find(" state Boat "), std::string::npos) << lines.at(kSetAshoreFrame - 1);
  for (int frame = kSetAshoreFrame; frame < kRestartFrame; ++frame) {
    const std::string& line = lines.at(frame);
    EXPECT_NE(line.find(" state Fall "), std::string::npos) << line;
    EXPECT_EQ(line.find("frame " + std::to_string(frame) + " hero 382.87 -3219.30 "), 0u) << line;
    if (frame > kSetAshoreFrame) EXPECT_LT(number(line, " -3219.30 "), number(lines.at(frame - 1), " -3219.30 ")) << line;
  }
  EXPECT_EQ(lines.at(kRestartFrame).find("frame 171 hero 0.00 160.00 -70.00 "), 0u) << lines.at(kRestartFrame);
  EXPECT_EQ(word(lines.at(kRestartFrame), " state "), "Walk") << lines.at(kRestartFrame);

  // The race runs on to its loss, which holds until the hero drives into
  // the start again: then lap 1 from a clock at nought.
  for (int frame = kRaceFrame; frame <= kLoseRunFrames; ++frame) {
    const std::string& line = lines.at(frame);
    const bool lost = frame >= kLostFrame && frame < kRaceAgainFrame;
    const int time = frame >= kRaceAgainFrame ? frame - kRaceAgainFrame + 1 : lost ? 1650 : frame - kRaceFrame + 1;
    EXPECT_NE(line.find(std::string(lost ? " race Lost lap 1 " : " race Race lap 1 ")), std::string::npos) << line;
    EXPECT_EQ(number(line, " time "), time) << line;
  }
  EXPECT_NE(lines.at(kRaceAgainFrame).find(" race Race lap 1 place 1 time 1 "), std::string::npos)
      << lines.at(kRaceAgainFrame);

  // On the screen: after the loss the final time and "Try again" alone;
  // raced again, the three boxes without it.
  eRef<eBitmap> lost = shot("lost.tga"), again = shot("again.tga");
  ASSERT_EQ(lost->_width, 800);
  ASSERT_EQ(again->_width, 800);
  EXPECT_GT(whiteText(lost.get()), 500) << root << "lost.tga";
  EXPECT_EQ(whiteText(again.get()), 0) << root << "again.tga";
  for (const RaceBox& box : kRaceBoxes) {
    EXPECT_EQ(darkShare(lost.get(), box) > 60, box.clock) << box.name << " " << root << "lost.tga";
    EXPECT_GT(darkShare(again.get(), box), 60) << box.name << " " << root << "again.tga";
  }
}

// The hero walks off the shore into the lake (the stick held left, then
// forward) and swims 8 below the water,
// where a stroke (the third pad button) carries it some 105 on. The stick
// held forward pitches it down: two strokes then dive it 99 deeper; held
// back it levels out again, and two strokes carry it on almost level; then
// it looks through its binoculars. The flier south of the shore goes with
// the stick all the while.
TEST_F(LakeRun, TheHeroSwimsDivesAndLooksThroughItsBinoculars) {
  const std::string keys = stick(5, -1000) + stick(30, 0, 1000) + stick(60, 0, 0) + stick(78, 0, 0, 4) +
                           stick(79, 0, 0) + stick(88, 0, 1000) + stick(128, 0, 0, 4) + stick(129, 0, 0) +
                           stick(143, 0, 0, 4) + stick(144, 0, 0) + stick(158, 0, -1000) + stick(198, 0, 0, 4) +
                           stick(199, 0, 0) + stick(213, 0, 0, 4) + stick(214, 0, 0, 16) + stick(234, 0, 0);
  ASSERT_EQ(runWithKeys(keys,
                        {"-dialog=accept", "-frames=254", "-shot=" + root + "binoculars.tga@233",
                         "-shot=" + root + "unmasked.tga@254"},
                        "swim"),
            0)
      << output("swim") << output("swim.err");
  const std::map<int, std::string> lines = frames("swim");
  ASSERT_EQ(lines.size(), 254u) << output("swim");
  EXPECT_EQ(firstFrame(lines, " state Fall "), 58) << "not off the shore";
  EXPECT_EQ(firstFrame(lines, " state Swim "), 62) << "no swim";
  for (const auto& [frame, line] : lines)
    EXPECT_EQ(word(line, " camera "), "eFollowCameraCtrl") << line;
  const auto at = [&](int frame, const char* where) {
    return lines.at(frame).find("frame " + std::to_string(frame) + " hero " + where + " ") == 0;
  };
  // Still without a stroke; the stroke's glide.
  EXPECT_TRUE(at(64, "-680.00 446.61 -86.00")) << lines.at(64);
  EXPECT_TRUE(at(78, "-680.00 446.61 -86.00")) << lines.at(78);
  EXPECT_TRUE(at(79, "-680.52 456.58 -86.53")) << lines.at(79);
  EXPECT_TRUE(at(98, "-685.51 551.31 -91.66")) << lines.at(98);
  EXPECT_TRUE(at(128, "-685.51 551.31 -91.66")) << lines.at(128);
  // The dive, then on almost level.
  EXPECT_TRUE(at(163, "-694.85 729.02 -188.30")) << lines.at(163);
  EXPECT_TRUE(at(198, "-694.85 729.02 -188.30")) << lines.at(198);
  EXPECT_TRUE(at(233, "-705.47 930.96 -198.94")) << lines.at(233);
  // Under water the bubbles and the plankton show, placing their flakes
  // in the view.
  EXPECT_EQ(firstFrame(lines, " bubbles "), 62) << "no bubbles";
  for (int frame = 62; frame <= 254; ++frame) {
    const std::string& line = lines.at(frame);
    EXPECT_NE(line.find(" state Swim "), std::string::npos) << line;
    EXPECT_NE(line.find(" bubbles 1.00 "), std::string::npos) << line;
    EXPECT_NE(line.find(" plankton 1.00 "), std::string::npos) << line;
    EXPECT_GT(number(line, " bubbles 1.00 "), 50) << line;
    EXPECT_GT(number(line, " plankton 1.00 "), 50) << line;
  }

  // Gliding on after the last stroke, the subjective view's button held 20
  // frames (214 to 233): the view opens a step a frame, easing the eye in
  // toward the hero (its distance factor 0.5 at 15, 0.2222 at 20), the hero
  // hidden past 15, where the binoculars' mask slides down over the screen
  // in 4 frames and holds. Let go, the mask slides up again and holds just
  // past its start, the view winds out a step a frame, the hero shows below
  // 3 and both are gone at 0.
  EXPECT_EQ(firstFrame(lines, " subjective "), 215) << "no subjective view";
  for (int frame = 215; frame <= 253; ++frame) {
    const std::string& line = lines.at(frame);
    EXPECT_EQ(number(line, " subjective "), frame <= 234 ? frame - 214 : 254 - frame) << line;
    EXPECT_NE(line.find(frame >= 230 && frame <= 250 ? " hidden " : " shown "), std::string::npos) << line;
  }
  EXPECT_NE(lines.at(229).find(" subjective 15.00 0.5000 shown "), std::string::npos) << lines.at(229);
  EXPECT_NE(lines.at(234).find(" subjective 20.00 0.2222 hidden "), std::string::npos) << lines.at(234);
  EXPECT_EQ(firstFrame(lines, " binoculars "), 230) << "no binoculars";
  const char* mask[] = {"1.00 -360.00", "2.00 -240.00", "3.00 -120.00", "4.00 0.00", "4.00 0.00",
                        "3.00 -120.00", "2.00 -240.00", "1.00 -360.00", "0.00 -480.00"};
  for (int frame = 230; frame <= 253; ++frame) {
    const std::string shows = std::string(" binoculars ") + (frame <= 238 ? mask[frame - 230] : "-1.00 -480.00") + " ";
    EXPECT_NE(lines.at(frame).find(shows), std::string::npos) << lines.at(frame);
  }
  EXPECT_EQ(lines.at(254).find(" subjective "), std::string::npos) << lines.at(254);
  EXPECT_EQ(lines.at(254).find(" binoculars "), std::string::npos) << lines.at(254);
  // The eye, the follow camera's 640 behind the hero across the water
  // before, comes within 147 of it and goes back out.
  const auto reach = [&](int frame) {
    const std::string& line = lines.at(frame);
    std::istringstream hero(line.substr(line.find(" hero ") + 6)), eye(line.substr(line.find(" eye ") + 5));
    float h[2], e[2];
    hero >> h[0] >> h[1];
    eye >> e[0] >> e[1];
    return std::hypot(e[0] - h[0], e[1] - h[1]);
  };
  EXPECT_NEAR(reach(213), 640.00, 0.01);
  EXPECT_NEAR(reach(234), 146.18, 0.01);
  EXPECT_NEAR(reach(254), 641.16, 0.01);
  // The mask seen: black beside and below the two eyepieces, the view
  // within them; gone once the view has closed.
  eRef<eBitmap> masked = shot("binoculars.tga"), unmasked = shot("unmasked.tga");
  for (const auto& [x, y] : {std::pair{5, 300}, {795, 300}, {400, 585}, {5, 595}, {795, 595}, {400, 130}}) {
    EXPECT_EQ(brightness(pixel(masked, x, y)), 0) << x << " " << y;
    EXPECT_GT(brightness(pixel(unmasked, x, y)), 200) << x << " " << y;
  }
  // (The water seen through them from the farther camera is darker.)
  for (const auto& [x, y] : {std::pair{240, 300}, {560, 300}, {400, 300}})
    EXPECT_GT(brightness(pixel(masked, x, y)), 100) << x << " " << y;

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
  for (int frame = 1; frame <= 254; ++frame) {
    if (frame > 1) {
      x += float(held.first) / 1000;
      y -= float(held.second) / 1000;
    }
    if (const auto row = sticks.find(frame); row != sticks.end()) held = row->second;
    char place[64];
    std::snprintf(place, sizeof place, " flier %.2f %.2f 30.00 ", double(x), double(y));
    EXPECT_NE(lines.at(frame).find(place), std::string::npos) << place << lines.at(frame);
  }
  EXPECT_EQ(x, 275) << "the stick's 25 frames left";
  EXPECT_EQ(y, -930) << "its 30 and 40 forward, 40 back";
}

// The course east of the shore in a third run: the stick turned right and
// then held forward carries the hero north-east (0.81, 0.58) onto the swamp
// channel (x 900 to 1900), under the ears' ceiling (x 2100 to 2500, 170 over
// the floor) and to the platform's ledge (x 2700, z 100). The jump button
// (frame 132) takes it up to the ears, again (167) down, again (194) onto
// the ledge, and again (209) up over it, where it stands from frame 223
// while the platform's director rings the bell and shows the cameras, 30
// frames each, the kite's camera following a spline hint and the torpedo
// sight; then (frame 437) it walks on east off the platform.
TEST_F(LakeRun, TheHeroRidesTheSwampWalksUnderTheEarsAndHangsFromTheLedge) {
  const std::string keys = stick(5, 1000) + stick(45, 0, 1000) + stick(132, 0, 1000, 1) + stick(133, 0, 1000) +
                           stick(167, 0, 1000, 1) + stick(168, 0, 1000) + stick(194, 0, 1000, 1) +
                           stick(195, 0, 1000) + stick(209, 0, 1000, 1) + stick(210, 0, 1000) + stick(223, 0, 0) + stick(437, 0, 1000);
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=570", "-shot=" + root + "torpedo.tga@414",
                               "-shot=" + root + "plain.tga@434", "-shot=" + root + "rain.tga@509"},
                        "course"),
            0)
      << output("course") << output("course.err");
  const std::map<int, std::string> lines = frames("course");
  ASSERT_EQ(lines.size(), 570u) << output("course");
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
  // speed from the walk's 15 up 1 a frame (the forward push), 51 at the end;
  // the motor-boat camera 150 over the channel, looking along the ride.
  EXPECT_EQ(firstFrame(lines, " state SwampRide "), 76) << "no swamp ride";
  EXPECT_TRUE(at(76, "909.39 197.51 -70.00")) << lines.at(76);
  for (int frame = 76; frame <= 112; ++frame) {
    const std::string& line = lines.at(frame);
    ASSERT_NE(line.find(" state SwampRide swamp "), std::string::npos) << line;
    std::istringstream in(line.substr(line.find(" swamp ") + 7));
    float limit = 0, speed = 0;
    in >> limit >> speed;
    EXPECT_EQ(limit, std::min(100, 80 + 2 * (frame - 76))) << line;
    EXPECT_EQ(speed, 15 + frame - 76) << line;
    EXPECT_NE(line.find(" camera eMotorboatCameraCtrl eye "), std::string::npos) << line;
    std::istringstream look(line.substr(line.find(" 80.00 look ") + 12));
    float lx = 0, ly = 0;
    look >> lx >> ly;
    EXPECT_NEAR(lx, 0.7782, 2e-4) << line;
    EXPECT_NEAR(ly, 0.5584, 2e-4) << line;
  }
  EXPECT_TRUE(at(112, "1889.35 900.45 -70.00")) << lines.at(112);
  EXPECT_NE(lines.at(113).find(" state Walk "), std::string::npos) << "the ride does not end";
  EXPECT_EQ(word(lines.at(113), " camera "), "eFollowCameraCtrl") << lines.at(113);

  // The jump under the ears' ceiling hangs the hero 110 under it (z -10),
  // 60 over the floor, where the animation's stride walks it 5 a frame: 160
  // in 32 frames; the jump button lets go.
  EXPECT_EQ(firstFrame(lines, " state EarWalk "), 134) << "no ear walk";
  EXPECT_TRUE(at(135, "2191.67 1117.21 -10.00")) << lines.at(135);
  EXPECT_TRUE(at(167, "2321.70 1210.45 -10.00")) << lines.at(167);
  for (int frame = 135; frame <= 167; ++frame)
    EXPECT_NE(lines.at(frame).find(" -10.00 medals "), std::string::npos) << lines.at(frame);
  EXPECT_NEAR(std::hypot(hero(167, 0) - hero(135, 0), hero(167, 1) - hero(135, 1)), 160, 0.05);
  EXPECT_NE(lines.at(168).find(" state Fall "), std::string::npos) << lines.at(168);
  EXPECT_NE(lines.at(175).find(" state Walk "), std::string::npos) << lines.at(175);

  // The jump at the platform grabs its ledge: the hero hangs 40 out from it
  // and 80 under its top, still, until the jump button climbs it over onto
  // the top.
  EXPECT_EQ(firstFrame(lines, " state Hang "), 197) << "no edge hang";
  for (int frame = 198; frame <= 209; ++frame) EXPECT_TRUE(at(frame, "2660.00 1491.34 20.00")) << lines.at(frame);
  EXPECT_NE(lines.at(210).find(" state Jump "), std::string::npos) << lines.at(210);
  EXPECT_EQ(firstFrame(lines, " 100.00 medals "), 224) << "not over the ledge";
  EXPECT_TRUE(at(224, "2805.61 1620.67 100.00")) << lines.at(224);

  // On the platform: the view pulled toward the lookout from the hero's
  // landing, then each post kept in view 30 frames (the plain one north of
  // the hero turns the look from 34 degrees to 85, round toward it; the
  // circling one and the quarter-turning one each their own way), then the
  // level camera south-west of the platform, then the hero's camera again.
  // The rock beyond the platform holds the eye down, about 127 high (the
  // second target's turn lifts it a little).
  const struct {
    int from, to;
    const char* shows;
    const char* look;  // at the last frame, with the eye's height
  } views[] = {
      {220, 249, " target eDoubleCameraTarget ", " 127.15 look 0.6528 0.4296 0.6239 "},
      {250, 279, " second eSecondCameraTarget ", " 129.63 look 0.0652 0.7838 0.6176 "},
      {280, 309, " second eOctopussy2ndTarget ", " 127.43 look 0.6246 0.4446 0.6421 "},
      {310, 339, " second eGT2ndTarget ", " 127.58 look 0.5877 0.4867 0.6463 "},
      {340, 369, " camera level platformCamera eye 2500.00 1200.00 400.00 ", " look 0.5375 0.7399 -0.4045 "},
  };
  for (const auto& v : views) {
    EXPECT_EQ(firstFrame(lines, v.shows), v.from) << "not shown: " << v.shows;
    for (int frame = v.from; frame <= v.to; ++frame) {
      EXPECT_NE(lines.at(frame).find(v.shows), std::string::npos) << lines.at(frame);
      if (frame >= 224) {
        EXPECT_TRUE(at(frame, "2805.61 1620.67 100.00")) << lines.at(frame);
      }
    }
    EXPECT_EQ(lines.at(v.to + 1).find(v.shows), std::string::npos) << lines.at(v.to + 1);
    EXPECT_NE(lines.at(v.to).find(v.look), std::string::npos) << lines.at(v.to);
  }
  EXPECT_EQ(firstFrame(lines, " deflect "), 215) << "no deflector";
  // Then the kite's camera, whose target is its follower's point on the
  // kite's way instead of the hero: the way's north end, then (told it is at
  // the end) the south end; the eye looks at that point, 120 over it, from
  // well away from the hero; the hero's camera is back with the sight.
  EXPECT_EQ(firstFrame(lines, " camera eSplineHintFollowCameraCtrl "), 370) << "no spline-hint camera";
  for (int frame = 370; frame <= 399; ++frame) {
    const std::string& line = lines.at(frame);
    const bool north = frame < kKiteSouthFrame;
    EXPECT_NE(line.find(north ? " camera eSplineHintFollowCameraCtrl hint 3050.00 1750.00 100.00 0.00 eye "
                              : " camera eSplineHintFollowCameraCtrl hint 3050.00 1300.00 100.00 1.00 eye "),
              std::string::npos)
        << line;
    EXPECT_TRUE(at(frame, "2805.61 1620.67 100.00")) << line;
    std::istringstream in(line.substr(line.find(" eye ") + 5));
    std::string key;
    float eye[3], look[3];
    in >> eye[0] >> eye[1] >> eye[2] >> key >> look[0] >> look[1] >> look[2];
    const float to[3] = {3050 - eye[0], (north ? 1750 : 1300) - eye[1], 100 + 120 - eye[2]};
    const float length = std::hypot(to[0], to[1], to[2]);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(look[axis], to[axis] / length, 2e-3) << line;
  }
  EXPECT_NE(lines.at(370).find(" eye 3030.19 2034.47 247.15 look 0.0692 -0.9931 -0.0946 "), std::string::npos)
      << lines.at(370);
  EXPECT_NE(lines.at(400).find(" camera eFollowCameraCtrl eye "), std::string::npos) << lines.at(400);

  // The bell rung as the hero comes over the ledge: the hum on its box
  // emitter and the chime on its directional one start their voices the
  // next frame, louder as the hero lands by the bell, within the box's
  // inner extent (full volume, centred); the one-second chime ends (when
  // exactly, the mixer's thread decides), the looped hum goes on.
  EXPECT_EQ(firstFrame(lines, " boxEmiter "), 220) << "no sound";
  EXPECT_NE(lines.at(220).find(" boxEmiter off 0.901 -0.013 dirEmiter off 0.824 -0.170 "), std::string::npos)
      << lines.at(220);
  EXPECT_NE(lines.at(221).find(" boxEmiter on 0.929 -0.010 dirEmiter on 0.836 -0.172 "), std::string::npos)
      << lines.at(221);
  EXPECT_NE(lines.at(224).find(" boxEmiter on 1.000 0.000 dirEmiter on 0.864 -0.194 "), std::string::npos)
      << lines.at(224);
  EXPECT_EQ(lines.at(309).find(" dirEmiter "), std::string::npos) << lines.at(309);
  EXPECT_NE(lines.at(439).find(" boxEmiter on 1.000 0.000 "), std::string::npos) << lines.at(439);
  EXPECT_NE(lines.at(570).find(" boxEmiter on "), std::string::npos) << lines.at(570);

  // The caustic on the ears' ceiling steps through its 32 frames, 1.2 a
  // frame, all the run.
  for (int frame = 2; frame <= 570; ++frame) {
    const int step = (int(number(lines.at(frame), " caustic ")) - int(number(lines.at(frame - 1), " caustic ")) + 32) % 32;
    EXPECT_TRUE(step == 1 || step == 2) << lines.at(frame);
  }
  EXPECT_EQ(number(lines.at(140), " caustic "), 8) << lines.at(140);
  // The torpedo sight for 30 frames after the hero's camera is back: black
  // in the corners, the view clear within its circle, gone after it.
  EXPECT_EQ(firstFrame(lines, " torpedo "), 400) << "no torpedo sight";
  for (int frame = 400; frame <= 429; ++frame) EXPECT_EQ(number(lines.at(frame), " torpedo "), frame - 399);
  EXPECT_EQ(lines.at(430).find(" torpedo "), std::string::npos) << lines.at(430);
  eRef<eBitmap> sight = shot("torpedo.tga"), plain = shot("plain.tga");
  for (const auto& [x, y] : {std::pair{5, 5}, {795, 595}, {5, 595}, {795, 5}, {400, 550}}) {
    EXPECT_EQ(brightness(pixel(sight, x, y)), 0) << x << " " << y;
    EXPECT_GT(brightness(pixel(plain, x, y)), 300) << x << " " << y;
  }
  EXPECT_TRUE(heroBlue(pixel(sight, 400, 300)));
  EXPECT_EQ(brightness(pixel(sight, 200, 300)), 384);

  // Walked on east off the platform the hero lands on the float (its top
  // 40 over the water) in frame 466 and walks on over it while the float
  // sinks under it to 16.46 below its rest, off its far side into the pool,
  // where it swims from frame 475; the float rises back with a damped wave,
  // at rest again from frame 500.
  EXPECT_EQ(firstFrame(lines, " -48.00 medals "), 466) << "not on the float";
  EXPECT_TRUE(at(466, "3173.24 1852.86 -48.00")) << lines.at(466);
  for (int frame = 1; frame <= 467; ++frame) EXPECT_EQ(number(lines.at(frame), " float "), -88) << lines.at(frame);
  for (int frame = 468; frame <= 473; ++frame)
    EXPECT_LT(number(lines.at(frame), " float "), number(lines.at(frame - 1), " float ")) << lines.at(frame);
  EXPECT_FLOAT_EQ(number(lines.at(473), " float "), -104.46f) << lines.at(473);
  EXPECT_NE(lines.at(473).find(" state Fall "), std::string::npos) << lines.at(473);
  EXPECT_FLOAT_EQ(number(lines.at(476), " float "), -95.25f) << lines.at(476);
  EXPECT_FLOAT_EQ(number(lines.at(483), " float "), -87.65f) << lines.at(483);
  EXPECT_NE(lines.at(499).find(" float -87.99 "), std::string::npos) << lines.at(499);
  for (int frame = 500; frame <= 570; ++frame) EXPECT_EQ(number(lines.at(frame), " float "), -88) << lines.at(frame);
  EXPECT_EQ(firstFrame(lines, " state Swim "), 475) << "not in the pool";
  EXPECT_EQ(firstFrame(lines, " bubbles "), 475) << "no bubbles";
  EXPECT_NE(lines.at(570).find(" state Swim "), std::string::npos) << lines.at(570);
  EXPECT_NE(lines.at(570).find(" bubbles 1.00 "), std::string::npos) << lines.at(570);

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
  for (int frame = 31; frame <= 570; ++frame) EXPECT_GE(number(lines.at(frame), " ripples "), 1) << lines.at(frame);

  // It rains only over the lake's open water, far west of the course: no
  // drop rings the course's floors, the platform or the pool.
  for (const auto& [frame, line] : lines) EXPECT_NE(line.find(" rain 0 0 "), std::string::npos) << line;
  // No rain over the grey sky of the pool's view (the upper part of the
  // picture, over the water from the farther camera): its streaks drew over
  // 1000 pale pixels there.
  eRef<eBitmap> rain = shot("rain.tga");
  int sky = 0, streaks = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 200; x < 800; ++x) {
      const uint32_t c = pixel(rain, x, y);
      const int low = std::min({channel(c, 0), channel(c, 1), channel(c, 2)});
      const int high = std::max({channel(c, 0), channel(c, 1), channel(c, 2)});
      if ((c & 0xFFFFFFu) == 0x808080u) ++sky;
      if (high - low <= 12 && brightness(c) > 3 * 160) ++streaks;
    }
  EXPECT_GT(sky, 90000) << root << "rain.tga";
  EXPECT_LT(streaks, 100) << root << "rain.tga";
}

// It rains over the lake's open water, from 800 west of the shore on: the
// hero walks into the lake, turns west in place and swims out under the
// rain, where the drops that land ring the water about it. The newest
// ring's height (the frame log's " rain RINGS SPLASHES Z", 10 over where
// the drop landed) lies over the lake's water: from its top (z -78) to 25
// above it, where the drops find its surface; never the flat -60 of a ring
// on the shore's sand (z -70).
TEST_F(LakeRun, TheRainsRingsLieOnTheLakesWater) {
  std::string keys = stick(5, -500, 866) + stick(85, 0) + stick(86, -1000) + stick(191, 0);
  for (int frame = 195; frame <= 325; frame += 10) keys += stick(frame, 0, 0, 4) + stick(frame + 1, 0);
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=340"}, "rain"), 0) << output("rain") << output("rain.err");
  const std::map<int, std::string> lines = frames("rain");
  ASSERT_EQ(lines.size(), 340u) << output("rain");
  const auto hero = [&](int frame) {
    const std::string& line = lines.at(frame);
    return std::stof(line.substr(line.find(" hero ") + 6));
  };
  // No ring until the hero swims under the rain.
  const int first = firstFrame(lines, " rain 1 ");
  EXPECT_EQ(first, 290) << "no ring";
  for (int frame = 1; frame < first; ++frame) EXPECT_NE(lines.at(frame).find(" rain 0 0 "), std::string::npos) << lines.at(frame);
  EXPECT_NE(lines.at(first).find(" state Swim "), std::string::npos) << lines.at(first);
  EXPECT_LT(hero(first), -1400) << lines.at(first);
  EXPECT_NE(lines.at(290).find(" rain 1 1 -58.76 "), std::string::npos) << lines.at(290);
  EXPECT_NE(lines.at(300).find(" rain 11 11 -57.74 "), std::string::npos) << lines.at(300);
  EXPECT_NE(lines.at(320).find(" rain 16 11 -55.61 "), std::string::npos) << lines.at(320);
  for (int frame = first; frame <= 340; ++frame) {
    std::istringstream in(lines.at(frame).substr(lines.at(frame).find(" rain ") + 6));
    int rings = 0, splashes = 0;
    float z = 0;
    in >> rings >> splashes >> z;
    EXPECT_GT(rings, 0) << lines.at(frame);
    EXPECT_GE(z, -78) << lines.at(frame);
    EXPECT_LE(z, -78 + 10 + 15) << lines.at(frame);
    EXPECT_NE(z, -60) << "a ring on the sand: " << lines.at(frame);
  }
}

}  // namespace
