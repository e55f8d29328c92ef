// Falls on the snowfield while the snowman's story, his task or the race has
// put something on the screen, played from the level's start with the
// course's keys (tests/courses/snow.keys) and the program's "-edge=" switch,
// read back from the frame log and from screenshots. The snowman and the
// runners keep their state over a restart; what they show must come back
// with it: the story's bands and lines, the task's countdown going on from
// where it stood and its meter, no word of an answered question, no band
// once the story is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// From the frame the hero is put out to the frame it stands again, as after
// a fall off the start (fall_run_test).
constexpr int kRestartAfter = 37;
// The task's countdown: 10 s of 30 ticks, a tick a frame under the script.
constexpr int kTaskTicks = 300;

// The countdown's text for that many ticks left: minutes, seconds and the
// hundredths the tick begins.
std::string countdownText(int ticks) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", ticks / 30 / 60, ticks / 30 % 60, ticks % 30 * 100 / 30);
  return text;
}

// The three rivals' progress (laps and parameter) the frame logs, or none.
std::vector<float> rivalsIn(const std::string& line) {
  float p[3];
  const size_t at = line.find(" rivals ");
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " rivals %f %f %f", &p[0], &p[1], &p[2]) != 3) return {};
  return {p[0], p[1], p[2]};
}

// The course's keys before the frame (its comments left out), then nothing
// held from it on.
std::string courseUpTo(int frame) {
  std::istringstream in(readTestFile(std::string(COURSES) + "snow.keys"));
  std::string keys;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#' && std::stoi(line) < frame) keys += line + "\n";
  const std::string at = std::to_string(frame);
  return keys + at + "\n" + at + " pad 0 0 0\n";
}

// Pixels of the question's warm light colour (255, 217, 115) in its row
// (the box's middle, overlay y 224) left and right of the hero standing in
// the window's middle, whose face has a like colour: the question's words.
int questionPixels(const eBitmap* shot) {
  int n = 0;
  for (int32_t y = 240; y < 320; ++y)
    for (int32_t x = 100; x < 700; ++x) {
      if (std::abs(x - 400) < 50) continue;
      const uint32_t c = pixel(shot, x, y);
      n += channel(c, 0) > 220 && std::abs(channel(c, 1) - 217) < 30 && channel(c, 2) < 160;
    }
  return n;
}

// Pixels of the crystal meter's ice-blue fill right of the window's middle,
// above the horizon.
int meterPixels(const eBitmap* shot) {
  int n = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 560; x < 800; ++x) {
      const uint32_t c = pixel(shot, x, y);
      const int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
      n += r >= 110 && r <= 195 && g >= 190 && g <= 210 && b >= 240;
    }
  return n;
}

class SnowRestartRun : public GameFlowKeys {
 protected:
  // The snowfield alone from its start under the keys, for that many
  // frames with the switches: the frame log by frame.
  std::map<int, std::string> play(const std::string& keys, int frames, const std::vector<std::string>& switches) {
    playAlone("snow", 2);
    std::vector<std::string> arguments{"-dialog=accept", "-frames=" + std::to_string(frames)};
    for (const std::string& s : switches) arguments.push_back(s[0] == '-' ? s : "-shot=" + root + s);
    EXPECT_EQ(runWithKeys(keys, arguments, "snow"), 0) << output("snow") << output("snow.err");
    std::map<int, std::string> lines = this->frames("snow");
    EXPECT_EQ(lines.size(), size_t(frames)) << output("snow");
    return lines;
  }
};

// Two falls: one during the story (the hero put beyond the west edge while
// the second line is typed), after which the story goes on in its bands,
// the log saying cinema while they show; then the question answered yes,
// two crystals found and a fall during the task. Its countdown goes on from
// where it stood, a tick a frame, never above its 10 s, and runs out when it
// would have without the fall; the meter stays drawn with its two fifths,
// and no word of the answered question shows.
TEST_F(SnowRestartRun, TheStoryAndTheTaskGoOnOnTheScreenAfterAFall) {
  const int storyFall = 100, taskFall = 300;
  const int storyShot = storyFall + kRestartAfter + 43, taskShot = taskFall + kRestartAfter + 23;
  const int frames = 545;
  const std::map<int, std::string> lines =
      play("230 28\n232\n235 pad 0 1000 0\n" + std::to_string(taskFall) + " pad 0 0 0\n", frames,
           {"-edge=west@" + std::to_string(storyFall), "-edge=west@" + std::to_string(taskFall),
            "story.tga@" + std::to_string(storyShot), "task.tga@" + std::to_string(taskShot)});
  ASSERT_EQ(lines.size(), size_t(frames));
  for (int restart : {storyFall + kRestartAfter, taskFall + kRestartAfter})
    ASSERT_EQ(wordAfter(lines.at(restart), "hero"), "0.00") << "stands again at the start: " << lines.at(restart);

  EXPECT_EQ(wordAfter(lines.at(storyShot), "story"), "Crystals") << lines.at(storyShot);
  EXPECT_NE(lines.at(storyShot).find(" cinema line "), std::string::npos) << lines.at(storyShot);
  eRef<eBitmap> story = shot("story.tga");
  ASSERT_EQ(story->_width, 800);
  EXPECT_GT(curtainRows(story.get(), true), 50) << root << "story.tga";
  EXPECT_GT(curtainRows(story.get(), false), 50) << root << "story.tga";

  eRef<eBitmap> during = shot("task.tga");
  ASSERT_EQ(during->_width, 800);
  EXPECT_EQ(questionPixels(during.get()), 0) << root << "task.tga";
  EXPECT_GT(meterPixels(during.get()), 100) << root << "task.tga";
  EXPECT_EQ(curtainRows(during.get(), false), 0) << root << "task.tga";

  int task = 0, tooLate = 0;
  for (const auto& [n, line] : lines) {
    const std::string state = wordAfter(line, "story");
    if (!task && state == "Task") task = n;
    if (!tooLate && state == "TooLate") tooLate = n;
    if (!task || tooLate) continue;
    EXPECT_EQ(wordAfter(line, "timer"), countdownText(kTaskTicks - (n - task))) << line;
    EXPECT_EQ(line.find(" ask "), std::string::npos) << line;
    if (n >= taskFall) EXPECT_EQ(wordAfter(line, "meter"), "40") << line;
  }
  ASSERT_GT(task, 0);
  EXPECT_LT(task, taskFall);
  ASSERT_EQ(tooLate, task + kTaskTicks + 1) << "as without the fall";
  EXPECT_EQ(wordAfter(lines.at(tooLate), "timer"), "");
}

// The course played through the crystals and the snowman's thanks (shown
// with their band) to his last line, then the stick let go: once its band
// has gone the hero walks off the field. It stands again on the post past
// the task, and no band comes back with it: the log says no cinema from the
// frame the last line's band has slid out on, and the screen shows no
// curtain.
TEST_F(SnowRestartRun, AFallOnceTheStoryIsOverBringsBackNoBand) {
  const int thanks = 440, fall = 600, after = fall + kRestartAfter + 23, frames = after + 10;
  const std::map<int, std::string> lines =
      play(courseUpTo(463), frames,
           {"-edge=west@" + std::to_string(fall), "thanks.tga@" + std::to_string(thanks), "after.tga@" + std::to_string(after)});
  ASSERT_EQ(lines.size(), size_t(frames));

  EXPECT_EQ(wordAfter(lines.at(thanks), "story"), "Thanks") << lines.at(thanks);
  EXPECT_NE(lines.at(thanks).find(" cinema line \"Thank you! They are all back.\""), std::string::npos)
      << lines.at(thanks);
  eRef<eBitmap> told = shot("thanks.tga");
  ASSERT_EQ(told->_width, 800);
  EXPECT_EQ(curtainRows(told.get(), true), 0) << root << "thanks.tga";
  EXPECT_GT(curtainRows(told.get(), false), 80) << root << "thanks.tga";

  ASSERT_EQ(wordAfter(lines.at(fall + kRestartAfter), "hero"), "520.00") << lines.at(fall + kRestartAfter);
  int gone = 0;
  for (auto it = lines.find(thanks); it != lines.end() && !gone; ++it)
    if (wordAfter(it->second, "story") == "ToFinish" && it->second.find(" cinema") == std::string::npos) gone = it->first;
  ASSERT_GT(gone, thanks);
  ASSERT_LT(gone, fall);
  for (auto it = lines.find(gone); it != lines.end(); ++it) EXPECT_EQ(it->second.find(" cinema"), std::string::npos) << it->second;
  eRef<eBitmap> standing = shot("after.tga");
  ASSERT_EQ(standing->_width, 800);
  EXPECT_EQ(curtainRows(standing.get(), true), 0) << root << "after.tga";
  EXPECT_EQ(curtainRows(standing.get(), false), 0) << root << "after.tga";
}

// The course played through the race, won by its rivals: once it is over,
// the hero falls from the platform. It stands again on the post past the
// race, which stays over, each rival as far as it ran (past the race's two
// laps) and running on.
TEST_F(SnowRestartRun, AFallAfterTheRaceKeepsItOverAndItsRivalsOnTheirWay) {
  const int fall = 1420, frames = 1470;
  const std::map<int, std::string> lines = play(courseUpTo(fall), frames, {"-edge=west@" + std::to_string(fall)});
  ASSERT_EQ(lines.size(), size_t(frames));
  ASSERT_EQ(wordAfter(lines.at(fall - 1), "runner"), "Finished") << lines.at(fall - 1);
  const std::vector<float> finished = rivalsIn(lines.at(fall - 1));
  ASSERT_EQ(finished.size(), 3u) << lines.at(fall - 1);
  for (float progress : finished) EXPECT_GT(progress, 2) << "past the race's two laps";
  int restart = 0;
  for (int n = fall + 1; n <= frames && !restart; ++n)
    if (std::stof(wordAfter(lines.at(n), "hero")) > 0) restart = n;
  ASSERT_GT(restart, fall) << "no restart";
  EXPECT_EQ(wordAfter(lines.at(restart), "state"), "Walk") << lines.at(restart);
  for (auto it = lines.find(fall); it != lines.end(); ++it) {
    EXPECT_EQ(wordAfter(it->second, "runner"), "Finished") << it->second;
    const std::vector<float> rivals = rivalsIn(it->second);
    ASSERT_EQ(rivals.size(), 3u) << it->second;
    for (int i = 0; i < 3; ++i) EXPECT_GE(rivals[i], finished[i]) << i << ": " << it->second;
  }
}

}  // namespace
