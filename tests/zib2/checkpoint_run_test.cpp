// A fall after a level's task: its course (tests/courses/) played to a frame
// past the task, the pad and keys then let go, and the hero put beyond the
// ground's south side (the program's "-edge=" switch). The restart puts the
// hero on the post past the task, which the task's end made the checkpoint,
// with the task's state kept and its story not told again. And the meadow's
// enemy, which a hero holding the stick into the platform's wall cannot
// escape, lets a restarted hero be a moment before it strikes home.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"
#include "tools/ArenaMedia.h"

namespace {

// From the frame the hero is put out to the frame it stands at the
// checkpoint, as after a fall off the start (fall_run_test); the frames
// played after that.
constexpr int kRestartAfter = 37;
constexpr int kPlayedOn = 40;

ePoint3 heroIn(const std::string& line) {
  ePoint3 p(NAN, NAN, NAN);
  std::sscanf(line.c_str(), "frame %*d hero %f %f %f", &p.x, &p.y, &p.z);
  return p;
}

int energyIn(const std::string& line) {
  const size_t at = line.find(" energy ");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
}

// An actor's state in its entry " NAME X Y Z STATE", and its place.
std::string stateOf(const std::string& line, const std::string& name, ePoint3* at = nullptr) {
  const size_t found = line.find(" " + name + " ");
  if (found == std::string::npos) return "";
  ePoint3 p;
  char state[32] = {};
  if (std::sscanf(line.c_str() + found + name.size() + 2, "%f %f %f %31s", &p.x, &p.y, &p.z, state) != 4) return "";
  if (at) *at = p;
  return state;
}

// The text of the story's line the frame shows, empty when none.
std::string storyLine(const std::string& line) {
  const size_t at = line.find(" line \"");
  if (at == std::string::npos) return "";
  const size_t from = at + 7;
  return line.substr(from, line.find('"', from) - from);
}

// The course's keys before the frame (its comments left out), then nothing
// held from it on.
std::string courseUpTo(const std::string& level, int frame) {
  std::istringstream in(readTestFile(std::string(COURSES) + level + ".keys"));
  std::string keys;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#' && std::stoi(line) < frame) keys += line + "\n";
  const std::string at = std::to_string(frame);
  return keys + at + "\n" + at + " pad 0 0 0\n";
}

class CheckpointRun : public GameFlowKeys {
 protected:
  // The level's course to the frame `fall`, the fall, the restart and some
  // frames after it: the frame log, the restart's frame in `restart`.
  std::map<int, std::string> fallAt(const std::string& level, int medals, int fall) {
    playAlone(level, medals);
    restart = fall + kRestartAfter;
    const int frames = restart + kPlayedOn;
    EXPECT_EQ(runWithKeys(courseUpTo(level, fall),
                          {"-dialog=accept", "-frames=" + std::to_string(frames),
                           "-edge=south@" + std::to_string(fall)},
                          level),
              0)
        << output(level) << output(level + ".err");
    std::map<int, std::string> lines = this->frames(level);
    EXPECT_EQ(lines.size(), size_t(frames)) << output(level);
    return lines;
  }
  // Put out at `fall`, falling until the restart, then standing on the post
  // with full energy to the end.
  void expectRestartAt(const std::map<int, std::string>& lines, int fall, const ePoint3& post) {
    ASSERT_EQ(lines.count(restart), 1u);
    EXPECT_LT(heroIn(lines.at(restart - 1)).z, post.z - 1000) << lines.at(restart - 1);
    EXPECT_GT(distance(heroIn(lines.at(fall)), post), 1000) << lines.at(fall);
    for (auto it = lines.find(restart); it != lines.end(); ++it) {
      EXPECT_EQ(heroIn(it->second), post) << it->second;
      EXPECT_EQ(energyIn(it->second), 100) << it->second;
    }
  }
  static float distance(const ePoint3& a, const ePoint3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

  int restart = 0;
};

// The snowfield: the story told, the question answered yes and the five
// crystals found, the snowman says his last line; the hero, on its way to
// the board's slope, falls. It stands again on the post at the field's east
// edge (520, 20), facing east down the slope, the snowman still at his last
// line, his five crystals kept: no line of the story comes again.
TEST_F(CheckpointRun, TheSnowfieldsStoryIsToldOnceAndItsTaskStaysDone) {
  const int fall = 470;
  const std::map<int, std::string> lines = fallAt("snow", 2, fall);
  expectRestartAt(lines, fall, ePoint3(520, 20, -70));
  std::vector<std::string> told;
  for (auto it = lines.begin(); it->first < fall; ++it)
    if (const std::string text = storyLine(it->second); !text.empty() && (told.empty() || told.back() != text))
      told.push_back(text);
  ASSERT_EQ(told.size(), 6u) << "welcome, storm, crystals, the task, thanks, the way on";
  EXPECT_EQ(told.front(), "Brrr! Welcome to the snowfield!");
  EXPECT_EQ(wordAfter(lines.at(fall - 1), "story"), "ToFinish");
  EXPECT_EQ(wordAfter(lines.at(restart), "facing"), "90.0");
  for (auto it = lines.find(fall); it != lines.end(); ++it) {
    EXPECT_EQ(wordAfter(it->second, "story"), "ToFinish") << it->second;
    EXPECT_EQ(wordAfter(it->second, "crystals"), "5") << it->second;
    const std::string text = storyLine(it->second);
    EXPECT_TRUE(text.empty() || text == told.back()) << it->second;
    EXPECT_EQ(it->second.find(" ask "), std::string::npos) << it->second;
  }
}

// The lake: the race won and the hero set ashore, it walks off the shore's
// south edge. It stands again on the post on the way to the swamp (750,
// 440), the race still won in first place.
TEST_F(CheckpointRun, TheLakesRaceStaysWon) {
  const int fall = 620;
  const std::map<int, std::string> lines = fallAt("lake", 2, fall);
  expectRestartAt(lines, fall, ePoint3(750, 440, -70));
  EXPECT_EQ(wordAfter(lines.at(restart), "state"), "Walk");
  for (auto it = lines.find(fall - 1); it != lines.end(); ++it)
    EXPECT_NE(it->second.find(" race win lap 4 place 1 "), std::string::npos) << it->second;
}

// The arena: the bee beaten, the targets down, the gate's map rebuilt, the
// walker at its way point, the crane's catches counted and the fifth home
// run opening the door, the hero falls from the plate. It stands again on
// the post beyond the door (0, 740), every task as it was, the bee's score
// and the ball game's kept, the door sliding on into the wall.
TEST_F(CheckpointRun, TheArenasTasksStayDone) {
  const int fall = 1720;
  const std::map<int, std::string> lines = fallAt("arena", 2, fall);
  expectRestartAt(lines, fall, ePoint3(demo::kDoorAt[0], demo::kDoorPostY, -70));
  const struct {
    const char* name;
    const char* state;
  } done[] = {{demo::kBeeName, "Beaten"},      {demo::kTargetNames[0], "Down"}, {demo::kTargetNames[1], "Down"},
              {demo::kTargetNames[2], "Down"}, {demo::kGateName, "Done"},       {demo::kWalkerName, "Arrived"},
              {demo::kCraneName, "Count"},     {demo::kBallName, "HomeRun"}};
  float door = 0;
  for (auto it = lines.find(fall - 1); it != lines.end(); ++it) {
    for (const auto& d : done) EXPECT_EQ(stateOf(it->second, d.name), d.state) << d.name << ": " << it->second;
    EXPECT_NE(it->second.find(" score 30 best 30 "), std::string::npos) << "the bee's score: " << it->second;
    EXPECT_NE(it->second.find(" score 5:0 "), std::string::npos) << "the ball game's: " << it->second;
    ePoint3 at;
    const std::string state = stateOf(it->second, demo::kDoorName, &at);
    EXPECT_TRUE(state == "Open" || state == "Opened") << it->second;
    EXPECT_GE(at.x, door) << it->second;
    door = at.x;
  }
}

// The orchard: up the ramp onto the platform, through the zone at its top
// that makes the post there the checkpoint, pushing the crate along, the
// hero walks off the platform's south edge. It stands again at the post (0,
// 800) on the platform's top, the crate back at its place (0, 1000) to be
// pushed again.
TEST_F(CheckpointRun, TheOrchardsClimbStaysDone) {
  const int fall = 100;
  const std::map<int, std::string> lines = fallAt("orchard", 0, fall);
  expectRestartAt(lines, fall, ePoint3(0, 800, -10));
  EXPECT_NE(lines.at(fall).find(" pushable -0.00 1245.00 -10.00"), std::string::npos) << lines.at(fall);
  EXPECT_NE(lines.at(restart).find(" pushable 0.00 1000.00 -10.00"), std::string::npos) << lines.at(restart);
}

// The meadow, the stick held forward from the start: the hero walks into the
// platform's wall and stays there, where the enemy comes and strikes it, 10
// of its energy a strike, until it falls. Restarted at the start, it is
// immortal for 90 frames: the enemy, back on its patrol, comes again and its
// first strike takes nothing; the next, after the pause, takes 10.
// The strikes' frames are the chase's, not numbers of the content: the
// restart puts hero and enemy back where the level starts them, so the first
// strike comes 68 frames after the restart as after the level's start (the
// enemy's patrol turns to the chase 9 frames on, then follows the hero to
// the wall's foot); the next 31 frames later, the strike's 30
// ("timer.elapsed(30)" in enemy.def) and one of chase.
TEST_F(CheckpointRun, TheMeadowsEnemyGivesARestartedHeroAMoment) {
  playAlone("meadow", 10);
  const int frames = 460;
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n", {"-dialog=accept", "-frames=" + std::to_string(frames)}, "meadow"), 0)
      << output("meadow") << output("meadow.err");
  const std::map<int, std::string> lines = this->frames("meadow");
  ASSERT_EQ(lines.size(), size_t(frames)) << output("meadow");
  // The strike that takes the last 10 gives the energy back at once; the
  // restart comes in the next frame.
  int died = 0;
  for (int f = 2; f <= frames && !died; ++f)
    if (energyIn(lines.at(f - 1)) == 10 && energyIn(lines.at(f)) == 100) died = f;
  ASSERT_GT(died, 0) << "the enemy never strikes the hero down";
  const int back = died + 1;
  // At the start, one step on: the stick is still held.
  EXPECT_EQ(heroIn(lines.at(back)), ePoint3(0, 175, -70)) << lines.at(back);
  EXPECT_EQ(stateOf(lines.at(back), "enemy"), "patrol") << lines.at(back);
  std::vector<int> strikes;
  for (int f = 2; f <= frames; ++f)
    if (stateOf(lines.at(f), "enemy") == "strike" && stateOf(lines.at(f - 1), "enemy") != "strike") strikes.push_back(f);
  const int firstFromStart = strikes.empty() ? 0 : strikes.front() - 1;
  std::erase_if(strikes, [&](int f) { return f <= back; });
  ASSERT_GE(strikes.size(), 2u);
  EXPECT_EQ(firstFromStart, 68) << "from the level's first frame";
  EXPECT_EQ(strikes[0] - back, firstFromStart);
  EXPECT_EQ(strikes[1] - strikes[0], 30 + 1);
  for (int f = back; f < strikes[1]; ++f) EXPECT_EQ(energyIn(lines.at(f)), 100) << lines.at(f);
  EXPECT_EQ(energyIn(lines.at(strikes[1])), 90) << lines.at(strikes[1]);
}

}  // namespace
