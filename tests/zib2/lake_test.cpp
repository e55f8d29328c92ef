// The lake played by the program under a scripted pad, read back from the
// frame log and a screenshot: the hero walks to the jetty, boards the motor
// boat, drives it out onto the lake and three times round the race's circle
// ahead of the three computer boats, under the boat's corridor camera.
#include <gtest/gtest.h>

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
    // The lake alone, as the player's table.
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini", demo::argumentFile("+level:\"lake\"\n")));
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "items.ini", demo::argumentFile("+items:\"lake:2\"\n")));
  }
  // The frame log: each presented frame's line by frame number.
  std::map<int, std::string> frames(const std::string& name) {
    std::map<int, std::string> lines;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d ", &frame) == 1) lines[frame] = line;
    }
    return lines;
  }
};

// The first frame whose line holds the text, or 0.
int firstFrame(const std::map<int, std::string>& lines, const std::string& text) {
  for (const auto& [frame, line] : lines)
    if (line.find(text) != std::string::npos) return frame;
  return 0;
}

// The number after the key in the line, or -1 without the key.
float number(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  return at == std::string::npos ? -1 : std::stof(line.substr(at + key.size()));
}

std::string stick(int frame, int x) { return std::to_string(frame) + " pad " + std::to_string(x) + " 0 0\n"; }

// The stick held left turns the walking hero round behind its camera into
// the jetty's zone; the boat sets out north, turns west with the stick
// still left, runs straight with it let go and turns round the race's
// circle with it held left again.
const std::string kRace = stick(5, -1000) + stick(36, 0) + stick(60, -1000);
constexpr int kBoardFrame = 21, kRaceFrame = 63, kLapFrames = 60;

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
    EXPECT_EQ(line.substr(line.rfind(" camera ")), boat ? " camera eMotorboatCameraCtrl4" : " camera eFollowCameraCtrl")
        << line;
    if (boat) EXPECT_EQ(number(line, " boat "), std::min(80, 41 + frame - kBoardFrame)) << line;
  }
  // The hero stands at its start until the stick moves it: the boat's
  // state, waiting, leaves its animation alone. The boat sets out north
  // from the jetty, as the hero started.
  EXPECT_EQ(lines.at(4).find("frame 4 hero 0.00 160.00 -70.00 "), 0u) << lines.at(4);
  EXPECT_EQ(boarded.find("frame 21 hero -187.89 108.66 -70.00 "), 0u) << boarded;
  EXPECT_EQ(lines.at(kBoardFrame + 1).find("frame 22 hero -189.57 155.62 -70.00 "), 0u);

  // The race from the start's zone: lap 1, each lap 60 frames at full speed
  // (the circle is 4800 round), first all the way, won as the fourth lap begins.
  EXPECT_EQ(firstFrame(lines, " race "), kRaceFrame) << "no race";
  for (int lap = 1; lap <= 3; ++lap)
    EXPECT_NE(lines.at(kRaceFrame + kLapFrames * (lap - 1)).find(" race Race lap " + std::to_string(lap) + " place 1 "),
              std::string::npos)
        << "lap " << lap;
  const int won = firstFrame(lines, " race Won");
  EXPECT_EQ(won, kRaceFrame + 3 * kLapFrames) << "not won";
  EXPECT_NE(lines.at(won).find(" race Won lap 4 place 1 time 181 "), std::string::npos) << lines.at(won);
  EXPECT_EQ(firstFrame(lines, "place 2"), 0);
  EXPECT_EQ(firstFrame(lines, "race Lost"), 0);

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

  // A second run logs the same frames, view included.
  ASSERT_EQ(runWithKeys(kRace, {"-dialog=accept", "-frames=250"}, "again"), 0) << output("again");
  EXPECT_EQ(frames("again"), lines);
}

}  // namespace
