// The arena's course played by the program under its scripted pad and keys
// (tests/courses/arena.keys): its creatures read
// back from the frame log (the bee's dash, sting and knock-back, the
// hopper's teleport and lunge, the gunner's bullets and the energy they took
// and its neck turning to the hero, the hero's head looking where the pad
// turns it and at the gunner's barrel, its eggs and their targets and the
// crosshair while it aims, the sprinkler's drops and the boxer's
// gloves, the swimmer and the strafer, the ball game's pitch, hit, floor
// probe and run, the door its home runs open and the finish) and the fight
// and the HUD's boxes from screenshots.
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

// One actor's entry in a frame's line: " NAME X Y Z STATE".
struct ActorFrame {
  bool found = false;
  ePoint3 at;
  std::string state;
};

ActorFrame actorIn(const std::string& line, const std::string& name) {
  ActorFrame f;
  const size_t at = line.find(" " + name + " ");
  if (at == std::string::npos) return f;
  char state[32] = {};
  f.found = std::sscanf(line.c_str() + at + name.size() + 2, "%f %f %f %31s", &f.at.x, &f.at.y, &f.at.z, state) == 4;
  f.state = state;
  return f;
}

int energyIn(const std::string& line) {
  const size_t at = line.find(" energy ");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
}

ePoint3 heroIn(const std::string& line) {
  ePoint3 p(NAN, NAN, NAN);
  std::sscanf(line.c_str(), "frame %*d hero %f %f %f", &p.x, &p.y, &p.z);
  return p;
}

// The first frame from `from` on whose entry of the actor is in the state, or 0.
int firstInState(const std::map<int, std::string>& lines, const std::string& name, const std::string& state,
                 int from = 1) {
  for (auto it = lines.lower_bound(from); it != lines.end(); ++it)
    if (actorIn(it->second, name).state == state) return it->first;
  return 0;
}

// The first frame from `from` on whose line holds the text, or 0.
int firstWith(const std::map<int, std::string>& lines, const std::string& text, int from = 1) {
  for (auto it = lines.lower_bound(from); it != lines.end(); ++it)
    if (it->second.find(text) != std::string::npos) return it->first;
  return 0;
}

float distance2D(const ePoint3& a, const ePoint3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A direction's bearing in degrees, as the log gives it: 0 along +Y, 90 along +X.
double bearingOf(const ePoint3& d) { return std::atan2(double(d.x) + 0.0, double(d.y)) * 180 / M_PI; }

// The hero's head in a frame's line: " head BEARING TURN PITCH", the actor
// it looks at (" lookAt NAME") and its crosshair (" sight shown").
struct HeadFrame {
  bool found = false;
  float bearing = 0, turn = 0, pitch = 0;
  std::string target;
  bool sight = false;
};

HeadFrame headIn(const std::string& line) {
  HeadFrame h;
  const size_t at = line.find(" head ");
  if (at == std::string::npos) return h;
  h.found = std::sscanf(line.c_str() + at + 6, "%f %f %f", &h.bearing, &h.turn, &h.pitch) == 3;
  if (const size_t look = line.find(" lookAt ", at); look != std::string::npos) {
    char name[32] = {};
    std::sscanf(line.c_str() + look + 8, "%31s", name);
    h.target = name;
  }
  h.sight = line.find(" sight shown", at) != std::string::npos;
  return h;
}

// The arena's course (tests/courses/arena.keys, played to the frames its
// arena.expect gives): the pad walks the hero into the ring, where it punches
// the bee whenever it comes close (the punch button, 4, two frames after the
// stick turns the hero to it), throws an egg at each target (the roll key,
// Q), meets the gunner, waits at the crane for its catches, walks to the
// plate and swings at each pitch (the throw button, 8, then twice more to
// pump the batter), and walks through the opened door to the finish.
struct Course {
  std::string keys;
  int frames = 0;
  std::vector<int> punches, eggs, swings;
};
Course readCourse() {
  Course c;
  c.keys = readTestFile(std::string(ARENA_COURSE) + "keys");
  std::istringstream in(c.keys);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int f = 0, x = 0, y = 0, buttons = 0;
    std::string what;
    words >> f >> what;
    if (what == "pad" && words >> x >> y >> buttons) {
      if (buttons == 4) c.punches.push_back(f);
      if (buttons == 8) c.swings.push_back(f);
    } else if (what == "16") {
      c.eggs.push_back(f);
    }
  }
  std::istringstream expect(readTestFile(std::string(ARENA_COURSE) + "expect"));
  for (std::string line; std::getline(expect, line);)
    if (line.rfind("frames ", 0) == 0) c.frames = std::stoi(line.substr(7));
  return c;
}
const Course kCourse = readCourse();
const int kFrames = kCourse.frames;
const int kPunchFrame = kCourse.punches.at(0);
const int kFightShot = kPunchFrame + 4;
const int kEggFrames[] = {kCourse.eggs.at(0), kCourse.eggs.at(1), kCourse.eggs.at(2)};
const int kAimShot = kEggFrames[0] + 3;
const int kSwingFrame = kCourse.swings.at(0);
const int kRunFrames[] = {kCourse.swings.at(1), kCourse.swings.at(2)};
// The first pitch's home run scored, the ball game's score up.
const int kScoreShot = kSwingFrame + 20;
const std::string& kKeys = kCourse.keys;

class ArenaRun : public GameFlowKeys {
 protected:
  void SetUp() override {
    GameFlowKeys::SetUp();
    playAlone("arena", 2);
  }
};

TEST_F(ArenaRun, TheCreaturesFightTheHero) {
  ASSERT_EQ(runWithKeys(kKeys,
                        {"-dialog=accept", "-frames=" + std::to_string(kFrames),
                         "-shot=" + root + "fight.tga@" + std::to_string(kFightShot),
                         "-shot=" + root + "aim.tga@" + std::to_string(kAimShot),
                         "-shot=" + root + "score.tga@" + std::to_string(kScoreShot),
                         "-shot=" + root + "credits.tga@" + std::to_string(kFrames)},
                        "arena"),
            0)
      << output("arena") << output("arena.err");
  const std::map<int, std::string> lines = frames("arena");
  ASSERT_EQ(lines.size(), size_t(kFrames)) << output("arena");
  const std::string& first = lines.begin()->second;
  EXPECT_NE(first.find(" level arena energy 100 "), std::string::npos) << first;
  for (const char* name : {demo::kBeeName, demo::kHopperName, demo::kGunnerName, demo::kSwimmerName,
                           demo::kStraferName})
    EXPECT_TRUE(actorIn(first, name).found) << name << " is missing from the log: " << first;

  // The bee waits at its post until the hero comes within its wake, then
  // follows it.
  const ActorFrame waiting = actorIn(first, demo::kBeeName);
  EXPECT_EQ(waiting.state, "Wait");
  EXPECT_EQ(waiting.at, ePoint3(demo::kBeePost[0], demo::kBeePost[1], -70));
  const int follow = firstInState(lines, demo::kBeeName, "Follow");
  ASSERT_GT(follow, 0) << "the bee never follows";
  // The frame's scripts see where the hero stood at the frame before.
  const ePoint3 post(demo::kBeePost[0], demo::kBeePost[1], -70);
  EXPECT_LT(distance2D(heroIn(lines.at(follow - 1)), post), demo::kBeeWake);
  EXPECT_GE(distance2D(heroIn(lines.at(follow - 2)), post), demo::kBeeWake);

  // Its dash: once the hero stands within reach straight ahead, it covers
  // the way to the hero it measured (at most kBeeDashMax) over the dash
  // track's frames, the same step each frame, and its touch takes 10 of the
  // hero's energy; the course's punch throws it before its track ends.
  const int dash = firstInState(lines, demo::kBeeName, "Dash");
  ASSERT_GT(dash, follow) << "the bee never dashes";
  const ePoint3 dashFrom = actorIn(lines.at(dash - 1), demo::kBeeName).at;
  int rest = dash;
  while (actorIn(lines.at(rest), demo::kBeeName).state == "Dash") ++rest;
  EXPECT_EQ(actorIn(lines.at(rest), demo::kBeeName).state, "Knocked");
  EXPECT_LT(rest - dash, int(demo::kBeeDashFrames)) << "the dash outlasts its track";
  const float way = std::min(distance2D(heroIn(lines.at(dash - 1)), dashFrom), demo::kBeeDashMax);
  EXPECT_LT(way, demo::kBeeReach);
  for (int f = dash + 1; f < rest; ++f)
    EXPECT_NEAR(distance2D(actorIn(lines.at(f), demo::kBeeName).at, actorIn(lines.at(f - 1), demo::kBeeName).at),
                way / demo::kBeeDashFrames, 0.05)
        << f;
  const int stung = firstWith(lines, " energy 90 ");
  ASSERT_GT(stung, dash) << "the dash never stings";
  EXPECT_LT(stung, rest);
  EXPECT_EQ(energyIn(lines.at(stung - 1)), 100);
  EXPECT_NEAR(distance2D(dashFrom, actorIn(lines.at(rest - 1), demo::kBeeName).at),
              way * float(rest - dash - 1) / demo::kBeeDashFrames, way / demo::kBeeDashFrames);

  // The punch: the hero's attack sphere finds the bee, which is thrown back
  // from the hero in an arc 125 high, lands 175 away and rests.
  EXPECT_NE(lines.at(kPunchFrame + 1).find(" state Punch "), std::string::npos) << lines.at(kPunchFrame + 1);
  const int knocked = firstInState(lines, demo::kBeeName, "Knocked");
  EXPECT_EQ(knocked, kPunchFrame + 1) << "the punch does not reach the bee";
  ASSERT_GT(knocked, 0);
  const ePoint3 hitAt = actorIn(lines.at(knocked), demo::kBeeName).at;
  float top = -1e9f;
  for (int f = knocked; f < knocked + 10; ++f) top = std::max(top, actorIn(lines.at(f), demo::kBeeName).at.z);
  EXPECT_NEAR(top - hitAt.z, 124.79, 0.01);
  const int landed = firstInState(lines, demo::kBeeName, "Rest", knocked);
  ASSERT_GT(landed, knocked);
  const ePoint3 down = actorIn(lines.at(landed), demo::kBeeName).at;
  EXPECT_NEAR(distance2D(down, hitAt), 175, 0.01);
  EXPECT_EQ(down.z, hitAt.z);
  EXPECT_GT(distance2D(down, heroIn(lines.at(landed))), distance2D(hitAt, heroIn(lines.at(knocked))));

  // The throw counts in the persistent float, from its default -1, and
  // scores on the shooting panel, whose best its own persistent float keeps.
  EXPECT_NE(lines.at(knocked - 1).find(" Dash float5 -1 score 0 best 0 "), std::string::npos) << lines.at(knocked - 1);
  EXPECT_NE(lines.at(knocked).find(" Knocked float5 0 score 10 best 10 "), std::string::npos) << lines.at(knocked);
  // The throw costs the bee 40 of its life's 100.
  EXPECT_NE(lines.at(knocked - 1).find(" best 0 life 100 "), std::string::npos) << lines.at(knocked - 1);
  EXPECT_NE(lines.at(knocked).find(" best 10 life " + std::to_string(100 - demo::kBeeHurt) + " "), std::string::npos)
      << lines.at(knocked);
  // Three throws spend its life: it is beaten where the third left it and
  // stays there, and the throws count 3 (from -1) and score 30.
  const int beaten = firstInState(lines, demo::kBeeName, "Beaten");
  ASSERT_GT(beaten, 0) << "the bee is never beaten";
  EXPECT_EQ(kCourse.punches.size(), 3u) << "a punch of the course misses the bee";
  EXPECT_EQ(actorIn(lines.at(beaten - 1), demo::kBeeName).state, "Knocked");
  EXPECT_NE(lines.at(beaten).find(" Beaten float5 2 score 30 best 30 life 0 "), std::string::npos) << lines.at(beaten);
  EXPECT_EQ(actorIn(lines.at(kFrames), demo::kBeeName).state, "Beaten");
  EXPECT_EQ(actorIn(lines.at(kFrames), demo::kBeeName).at, actorIn(lines.at(beaten), demo::kBeeName).at);

  // Its animation dumper reports, from the frame the bee takes up a new
  // track, the track's index and name, and tells standard error when it
  // starts and stops watching.
  const struct {
    const char* state;
    const char* report;
  } tracks[] = {{"Wait", "2rest"}, {"Follow", "0walk"}, {"Dash", "1dash"}, {"Rest", "2rest"}, {"Knocked", "2rest"},
                 {"Beaten", "2rest"}};
  for (const auto& [f, line] : lines) {
    const std::string state = actorIn(line, demo::kBeeName).state;
    const size_t at = line.find(" dumper ", line.find(" " + std::string(demo::kBeeName) + " "));
    ASSERT_NE(at, std::string::npos) << line;
    char report[32] = {};
    std::sscanf(line.c_str() + at + 8, "%31s", report);
    for (const auto& t : tracks)
      if (state == t.state) EXPECT_STREQ(report, t.report) << f << " " << state;
  }
  const std::string err = output("arena.err");
  for (const char* said : {"   registering AnimDumper/PostUpdateCallback for actor bee\n",
                           " unregistering AnimDumper/PostUpdateCallback for actor bee\n"}) {
    const size_t at = err.find(said);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(err.find(said, at + 1), std::string::npos) << said;
  }

  // The hopper glides to its first hop point over its glide time, then
  // lunges toward the side the hero stands on and hops on.
  const int hop = firstInState(lines, demo::kHopperName, "Hop");
  ASSERT_GT(hop, 0) << "the hopper never hops";
  EXPECT_EQ(actorIn(lines.at(hop - 1), demo::kHopperName).at, ePoint3(demo::kHops[2][0], demo::kHops[2][1], -70));
  EXPECT_EQ(actorIn(lines.at(hop + int(demo::kHopGlide)), demo::kHopperName).at,
            ePoint3(demo::kHops[0][0], demo::kHops[0][1], -70));
  const ePoint3 midway = actorIn(lines.at(hop + int(demo::kHopGlide) / 2), demo::kHopperName).at;
  EXPECT_EQ(midway, ePoint3((demo::kHops[0][0] + demo::kHops[2][0]) / 2, (demo::kHops[0][1] + demo::kHops[2][1]) / 2, -70));
  const int lunge = firstInState(lines, demo::kHopperName, "LungeLeft");
  EXPECT_EQ(lunge, hop + int(demo::kHopperPause));
  const int hopAgain = firstInState(lines, demo::kHopperName, "Hop", lunge);
  ASSERT_GT(hopAgain, lunge);
  EXPECT_EQ(actorIn(lines.at(hopAgain + int(demo::kHopGlide)), demo::kHopperName).at,
            ePoint3(demo::kHops[1][0], demo::kHops[1][1], -70));

  // The gunner aims once the hero is in range and fires: its bullet flies
  // from the muzzle and takes 20 of the hero's energy where it reaches it.
  const int aim = firstInState(lines, demo::kGunnerName, "Aim");
  ASSERT_GT(aim, 0);
  EXPECT_EQ(firstInState(lines, demo::kGunnerName, "Fire"), aim + int(demo::kGunnerPeriod));
  const int flying = firstWith(lines, " shot0 ");
  ASSERT_GT(flying, aim) << "no bullet flies";
  const int hit = firstInState(lines, "shot0", "Hit");
  ASSERT_GT(hit, flying) << "the bullet never hits";
  EXPECT_EQ(energyIn(lines.at(hit)), energyIn(lines.at(hit - 1)) - 20) << lines.at(hit);
  EXPECT_LT(distance2D(actorIn(lines.at(hit - 1), "shot0").at, heroIn(lines.at(hit - 1))), demo::kBulletReach);
  // Its shots leave the muzzle at their speed. Once the hero has left its
  // range (the course walks on after the hit) the gunner lets it go: back
  // in its idle state before its next shot, it fires no more.
  for (int f = flying + 2; f < flying + 6; ++f)
    EXPECT_NEAR((actorIn(lines.at(f), "shot0").at - actorIn(lines.at(f - 1), "shot0").at).length(), demo::kBulletSpeed,
                0.1)
        << f;
  const ePoint3 gunnerHome(demo::kGunnerAt[0], demo::kGunnerAt[1], -70);
  const int idle = firstInState(lines, demo::kGunnerName, "Idle", hit);
  ASSERT_GT(idle, hit) << "the gunner never lets the hero go";
  EXPECT_LT(idle, hit + int(demo::kGunnerPeriod));
  EXPECT_GE(distance2D(heroIn(lines.at(idle)), gunnerHome), demo::kGunnerRange);
  EXPECT_LT(distance2D(heroIn(lines.at(idle - 3)), gunnerHome), demo::kGunnerRange);
  EXPECT_EQ(firstInState(lines, "shot0", "Flying", hit), 0) << "a shot at a hero out of range";

  // Its neck: the barrel straight ahead (its -Y) while it waits; from its
  // first aim on, turned a fifth of the way to the hero each frame, until
  // it points at the hero standing still where the course waits for its
  // bullet.
  const auto neckAt = [&](int f) {
    const std::string& line = lines.at(f);
    const size_t at = line.find(" neck ", line.find(" " + std::string(demo::kGunnerName) + " "));
    return at == std::string::npos ? NAN : std::atof(line.c_str() + at + 6);
  };
  for (int f = 1; f <= aim; ++f) ASSERT_EQ(neckAt(f), 180) << f;
  const ePoint3 gunnerAt(demo::kGunnerAt[0], demo::kGunnerAt[1], -70);
  // Bearings a turn apart are the same.
  const auto turnOf = [](double d) { return d - 360 * std::round(d / 360); };
  for (int f = aim + 1; f <= aim + 20; ++f) {
    const double toHero = bearingOf(heroIn(lines.at(f - 1)) - gunnerAt);
    EXPECT_NEAR(turnOf(neckAt(f) - toHero), 0.8 * turnOf(neckAt(f - 1) - toHero), 0.03) << f;
  }
  EXPECT_NEAR(turnOf(neckAt(hit - 1) - bearingOf(heroIn(lines.at(hit - 1)) - gunnerAt)), 0, 0.01);

  // The hero's head: while the stick is held left (and a little forward, the
  // course's first push) it looks ahead of the turn, first a fifth of the way
  // to the stick's heading (its limit 90 degrees), and is straight again once
  // the body faces the stick.
  EXPECT_EQ(headIn(lines.at(1)).turn, 0);
  EXPECT_NEAR(headIn(lines.at(2)).turn, -16.11, 0.02);
  for (int f = 2; f <= 14; ++f) EXPECT_LT(headIn(lines.at(f)).turn, -8) << f;
  EXPECT_LT(std::fabs(headIn(lines.at(kPunchFrame - 3)).turn), 1);
  // The gunner's barrel draws its eyes from the gunner's first aim on: the
  // head turns toward the barrel each frame (a tenth of the way while the
  // body keeps its heading; the course walks on, which turns it faster), and
  // ends looking straight at it.
  for (int f = 1; f < aim; ++f) ASSERT_EQ(headIn(lines.at(f)).target, "") << f;
  int still = 0;
  for (int f = aim; f < hit; ++f) {
    EXPECT_EQ(headIn(lines.at(f)).target, demo::kGunnerName) << f;
    const ePoint3 at = heroIn(lines.at(f));
    const double toGunner = bearingOf(gunnerAt - at), was = turnOf(headIn(lines.at(f - 1)).bearing - toGunner);
    if (at != heroIn(lines.at(f - 1)) || at != heroIn(lines.at(f - 2)) || std::fabs(was) < 0.5) continue;
    EXPECT_NEAR(turnOf(headIn(lines.at(f)).bearing - toGunner), 0.9 * was, 0.2) << f;
    ++still;
  }
  EXPECT_GT(still, 5) << "the hero never stands while its head turns";
  EXPECT_NEAR(turnOf(headIn(lines.at(hit - 1)).bearing - bearingOf(gunnerAt - heroIn(lines.at(hit - 1)))), 0, 0.05);
  // The crosshair shows while the hero aims an egg, and only then.
  int sighted = 0;
  for (const auto& [f, line] : lines) {
    EXPECT_EQ(headIn(line).sight, line.find(" state ThrowEgg ") != std::string::npos) << f;
    sighted += headIn(line).sight;
  }
  EXPECT_GT(sighted, 0);

  // The hero's eggs: the roll button shows the pool's egg at the hand and
  // throws it the next frame. It climbs over its release, 230 in 8 frames,
  // barely moving sideways even when its last flight ended far off, then
  // homes on the nearest target still up, 2 a frame faster each frame up
  // to 30 (from the release's sideways speed), and bursts in the frame its sphere touches the target's disc;
  // the target withdraws and vanishes, and the next egg takes the next
  // nearest: the egg, the water and the glove target in turn.
  float climb = 0;
  for (int k = 1; k <= int(demo::kEggRelease); ++k)
    climb += demo::kEggClimb[0] + (demo::kEggClimb[1] - demo::kEggClimb[0]) * float(k) / demo::kEggRelease;
  EXPECT_EQ(climb, 230);
  for (int i = 0; i < 3; ++i) {
    const int thrown = kEggFrames[i] + 1;
    const std::string target = demo::kTargetNames[i];
    EXPECT_EQ(actorIn(lines.at(thrown), "egg0").state, "Released") << i;
    const int flies = firstInState(lines, "egg0", "Flying", thrown);
    // The frame the release ends the egg flies: its first step was the
    // throw's frame.
    EXPECT_EQ(flies, thrown + int(demo::kEggRelease) - 1) << i;
    EXPECT_NEAR(actorIn(lines.at(flies), "egg0").at.z - actorIn(lines.at(thrown), "egg0").at.z,
                climb - (demo::kEggClimb[0] + (demo::kEggClimb[1] - demo::kEggClimb[0]) / demo::kEggRelease), 1)
        << i;
    for (int f = thrown + 1; f <= flies; ++f)
      EXPECT_LT(distance2D(actorIn(lines.at(f), "egg0").at, actorIn(lines.at(f - 1), "egg0").at), 3.5) << i << " " << f;
    const int burst = firstInState(lines, "egg0", "Burst", flies);
    ASSERT_GT(burst, flies) << "egg " << i << " never bursts";
    // From the release's sideways speed (the hand's, under 2) up to the top speed.
    ASSERT_GT(burst, flies + 3) << i;
    for (int f = flies + 1; f < burst; ++f) {
      const float step = (actorIn(lines.at(f), "egg0").at - actorIn(lines.at(f - 1), "egg0").at).length();
      if (f < flies + 15) {
        EXPECT_GT(step, 2.0f * float(f - flies) - 0.05f) << i << " " << f;
        EXPECT_LT(step, 2.0f * float(f - flies) + 2) << i << " " << f;
      } else {
        EXPECT_NEAR(step, demo::kEggTopSpeed, 0.05) << i << " " << f;
      }
    }
    EXPECT_EQ(firstInState(lines, target, "Down"), burst) << target;
    EXPECT_EQ(actorIn(lines.at(burst - 1), target).state, "Up") << target;
    const ePoint3 disc(demo::kTargets[i][0], demo::kTargets[i][1], -70 + demo::kTargetHeight);
    const float near = (actorIn(lines.at(burst), "egg0").at - disc).length();
    EXPECT_LT(near, 250) << target;
    EXPECT_GT(near, 150) << target;
    if (i < 2) {
      EXPECT_LT(burst, kEggFrames[i + 1]) << target;
    }
  }

  // The sprinkler's water drops and the boxer's gloves leave the nozzle at
  // 20 a frame, slowing by a tenth of that each 5 frames, straight toward the
  // hero's stand, and end after their life; both go back to their pools and
  // fly again. Neither meets the hero: its egg thrower gives it an entry box,
  // which a shot's box never lists, and a shot sweeps only what its box lists.
  for (const char* shot : {"drop0", "glove0"}) {
    const int out = firstWith(lines, std::string(" ") + shot + " ");
    ASSERT_GT(out, 0) << shot << " never flies";
    int end = out + 1;
    while (lines.count(end) && actorIn(lines.at(end), shot).state == "Flying") ++end;
    ASSERT_TRUE(lines.count(end)) << shot << " never ends";
    ASSERT_GT(end, out + 10) << shot;
    for (int f = out + 1; f < end; ++f) {
      const ePoint3 at = actorIn(lines.at(f), shot).at, was = actorIn(lines.at(f - 1), shot).at;
      // Over a whole life a shot drifts a little off its line.
      EXPECT_NEAR(at.x, demo::kHeroStand[0], 2.5) << shot << " " << f;
      EXPECT_NEAR(distance2D(at, was), demo::kSquirtSpeed - 0.2f * float(f - out - 1), 0.05) << shot << " " << f;
    }
    // On the course both meet nothing on their first flight: their life is
    // over once more than 50 frames have passed, and the frame after it
    // starts counts none.
    const ActorFrame ended = actorIn(lines.at(end), shot);
    EXPECT_EQ(ended.state, "Spent") << shot;
    EXPECT_EQ(end - out, int(demo::kSquirtLife) + 2) << shot << " flies its life";
    EXPECT_GT(firstInState(lines, shot, "Flying", end), end) << shot << " never flies again";
  }

  // The swimmer swims up and down through the air between its points; the
  // strafer steps sideways away from the hero by its stride, 8 a frame, over
  // its step track but the frame that starts it.
  float low = 1e9f, high = -1e9f;
  for (const auto& [frame, line] : lines) {
    const ActorFrame s = actorIn(line, demo::kSwimmerName);
    low = std::min(low, s.at.z);
    high = std::max(high, s.at.z);
  }
  EXPECT_GT(high - low, 100) << "the swimmer keeps its height";
  const int step = firstInState(lines, demo::kStraferName, "StepRight");
  ASSERT_GT(step, 0) << "the strafer never steps";
  const int watch = firstInState(lines, demo::kStraferName, "Watch", step);
  EXPECT_NEAR(distance2D(actorIn(lines.at(watch), demo::kStraferName).at,
                         actorIn(lines.at(step - 1), demo::kStraferName).at),
              8 * (demo::kStrafeFrames - 1), 0.01);

  // The gate glides from the ring's edge onto the walker's lane, the same
  // step each frame, and has the map rebuilt round it: a seed frame, a flood
  // frame for each cell it opens, a pause and a smoothing frame. Before, the
  // map knew the gate at neither place (the generator passes over the ring's
  // creatures) and walled the ring's west column and a row north of the
  // lane; after, the cells under the gate are walls and the rest are open.
  const std::string gate = demo::kGateName;
  EXPECT_EQ(actorIn(first, gate).at, ePoint3(demo::kGateFrom[0], demo::kGateFrom[1], -70));
  // It stands until the bee is beaten and the three targets are down: it
  // slides in the frame after the last of them.
  const int slide = firstInState(lines, gate, "Slide");
  int lastTask = beaten;
  for (const char* target : demo::kTargetNames) lastTask = std::max(lastTask, firstInState(lines, target, "Down"));
  ASSERT_EQ(slide, lastTask + 1);
  const float glide = (demo::kGateTo[0] - demo::kGateFrom[0]) / demo::kGateSlide;
  for (int f = slide + 1; f <= slide + int(demo::kGateSlide); ++f)
    EXPECT_NEAR(actorIn(lines.at(f), gate).at.x - actorIn(lines.at(f - 1), gate).at.x, glide, 0.01) << f;
  const int rebuild = firstInState(lines, gate, "Rebuild");
  ASSERT_GT(rebuild, slide);
  EXPECT_EQ(actorIn(lines.at(rebuild - 1), gate).at, ePoint3(demo::kGateTo[0], demo::kGateTo[1], -70));
  const auto cellsAt = [&](int f) {
    const std::string& line = lines.at(f);
    const size_t at = line.find(" " + gate + " ");
    const size_t from = line.find(" phase ", at);
    return line.substr(from + 7, line.find(' ', line.find(" cells ", from) + 7) - from - 7);
  };
  EXPECT_EQ(cellsAt(rebuild - 1),
            "0 cells --#......./--#......./--#......./--#......./--#......./--#......./--#......./--#......./"
            "--########/--#.......");
  EXPECT_EQ(cellsAt(rebuild).substr(0, 1), "1") << "the seed frame comes first";
  int flood = 0;
  for (int f = rebuild + 1; cellsAt(f)[0] == '2'; ++f) ++flood;
  EXPECT_EQ(flood, 72);
  EXPECT_EQ(cellsAt(rebuild + 1 + flood).substr(0, 1), "3");
  EXPECT_EQ(cellsAt(rebuild + 2 + flood).substr(0, 1), "4");
  const int done = firstInState(lines, gate, "Done");
  EXPECT_EQ(done, rebuild + 3 + flood);
  EXPECT_EQ(cellsAt(done),
            "5 cells --......../--......../--......../--......../--......../--.#####../--.####.../--......../"
            "--......../--........");
  // The walker sets off once the map is rebuilt and walks round the gate's
  // east end to its way point's cell, never into the gate.
  const std::string walker = demo::kWalkerName;
  const int walks = firstInState(lines, walker, "Walk");
  EXPECT_EQ(walks, done);
  const int arrived = firstInState(lines, walker, "Arrived", walks);
  ASSERT_EQ(arrived, walks + 130) << "the walker never reaches its way point";
  EXPECT_EQ(actorIn(lines.at(arrived), walker).at, ePoint3(-1590, 1270, -70));
  float passedAt = NAN;
  for (int f = walks; f < arrived; ++f) {
    const ePoint3 w = actorIn(lines.at(f), walker).at, next = actorIn(lines.at(f + 1), walker).at;
    EXPECT_FALSE(std::fabs(w.x - demo::kGateTo[0]) < demo::kGateHalf[0] + 16 &&
                 std::fabs(w.y - demo::kGateTo[1]) < demo::kGateHalf[1] + 16)
        << "the walker goes through the gate at frame " << f;
    if (w.y < demo::kGateTo[1] && next.y >= demo::kGateTo[1]) passedAt = next.x;
  }
  EXPECT_GT(passedAt, demo::kGateTo[0] + demo::kGateHalf[0]) << "the walker passes west of the gate or never";

  // The reed stands still, then rocks its bone out to the vertical turn its
  // rock time gives (8 x 10 / pi degrees, less the last step's share) and
  // back, again and again to the same side: at the rate it drew, about one
  // half, a swing out and back takes 40 frames.
  const std::string reed = demo::kReedName;
  EXPECT_EQ(firstInState(lines, reed, "Rock"), int(demo::kReedStill));
  const auto rockAt = [&](int f) {
    const std::string& line = lines.at(f);
    return std::atof(line.c_str() + line.find(" rock ", line.find(" " + reed + " ")) + 6);
  };
  EXPECT_EQ(rockAt(int(demo::kReedStill) - 1), 0);
  std::vector<int> peaks;
  for (int f = int(demo::kReedStill) + 1; f < kFrames; ++f)
    if (rockAt(f) > rockAt(f - 1) && rockAt(f) >= rockAt(f + 1)) {
      peaks.push_back(f);
      EXPECT_GT(rockAt(f), 24.9) << f;
      EXPECT_LT(rockAt(f), 8 * demo::kReedRock / 3.14159265) << f;
    } else if (rockAt(f) < rockAt(f - 1) && rockAt(f) <= rockAt(f + 1)) {
      EXPECT_GT(rockAt(f), -0.6) << f;
      EXPECT_LT(rockAt(f), 0) << f;
    }
  ASSERT_GT(peaks.size(), 6u);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(peaks[k], 38 + 40 * int(k)) << k;
  for (size_t k = 6; k < peaks.size(); ++k) EXPECT_NEAR(peaks[k] - peaks[k - 1], 40, 1) << k;
  // Its crown hangs on its tip from the first frame, 30 off the bone's axis
  // and 80 up: north of the reed while it stands still, then swung round
  // the axis with the bone, whose turn eases after the sway's angle: about
  // 20.7 to 21.6 of its 25 degrees at its peaks.
  struct Worn {
    ePoint3 at{NAN, NAN, NAN};
    std::string under;
  };
  const auto crownAt = [&](int f) {
    Worn w;
    const std::string& line = lines.at(f);
    const size_t at = line.find(" powerUp ", line.find(" " + reed + " "));
    char under[32] = {};
    if (at != std::string::npos &&
        std::sscanf(line.c_str() + at, " powerUp %f %f %f under %31s", &w.at.x, &w.at.y, &w.at.z, under) == 4)
      w.under = under;
    return w;
  };
  EXPECT_EQ(crownAt(1).under, "reedTip");
  EXPECT_EQ(crownAt(1).at, ePoint3(-1700, 430, 10));
  EXPECT_EQ(crownAt(int(demo::kReedStill) - 1).at, ePoint3(-1700, 430, 10));
  EXPECT_NEAR(crownAt(38).at.x, -1689.38, 0.01);
  EXPECT_NEAR(crownAt(38).at.y, 428.06, 0.01);
  for (int f : peaks) {
    const ePoint3 off = crownAt(f).at - ePoint3(-1700, 400, 10);
    EXPECT_NEAR(std::hypot(off.x, off.y), 30, 0.02) << f;
    EXPECT_EQ(off.z, 0) << f;
    const double turn = std::atan2(off.x, off.y) * 180 / 3.14159265;
    EXPECT_GT(turn, 20.5) << f;
    EXPECT_LT(turn, 21.6) << f;
  }

  // The crane sleeps until the walker reaches its way point, then waits for
  // the hero to come within its wake and starts: its claw follows the stick
  // from then on, inside its field, still while the hero stands at the crane.
  // Each spell of steering ends in a catch; after the last the HUD counts
  // the catches down, 10 steps a tick and one catch at each 50.
  const std::string crane = demo::kCraneName;
  struct Claw {
    float x = NAN, y = NAN, vx = NAN, vy = NAN;
    int treasures = -1;
    bool counting = false;
  };
  const auto clawAt = [&](int f) {
    Claw c;
    const std::string& line = lines.at(f);
    const size_t at = line.find(" claw ", line.find(" " + crane + " "));
    std::sscanf(line.c_str() + at, " claw %f %f speed %f %f treasures %d", &c.x, &c.y, &c.vx, &c.vy, &c.treasures);
    const size_t after = line.find(' ', line.find(" treasures ", at) + 11);
    c.counting = line.compare(after, 9, " counting") == 0;
    return c;
  };
  EXPECT_EQ(actorIn(first, crane).state, "Asleep");
  EXPECT_EQ(actorIn(lines.at(arrived - 1), crane).state, "Asleep");
  const int steer = firstInState(lines, crane, "Steer1");
  ASSERT_GT(steer, arrived);
  const ePoint3 craneAt(demo::kCraneAt[0], demo::kCraneAt[1], -70);
  EXPECT_LT(distance2D(heroIn(lines.at(steer - 1)), craneAt), demo::kCraneWake);
  for (int f = 1; f < steer; ++f) ASSERT_EQ(clawAt(f).x, 0) << f;
  const int count = firstInState(lines, crane, "Count");
  ASSERT_GT(count, 0);
  for (int f = steer; f <= count; ++f) EXPECT_EQ(clawAt(f).x, 0) << "the hero stands: " << f;
  int moved = 0;
  for (int f = count; f <= kFrames; ++f) {
    EXPECT_LE(std::fabs(clawAt(f).x), demo::kCraneField / 2) << f;
    EXPECT_LE(std::fabs(clawAt(f).y), demo::kCraneField / 2) << f;
    moved += clawAt(f).x != clawAt(f - 1).x || clawAt(f).y != clawAt(f - 1).y;
  }
  EXPECT_GT(moved, 0) << "the stick that walks the hero to the plate never moves the claw";
  for (int i = 1; i <= demo::kCatches; ++i) {
    const int caught = firstInState(lines, crane, "Catch" + std::to_string(i));
    EXPECT_EQ(caught, steer - 1 + i * int(demo::kCatchEvery + 1)) << i;
    EXPECT_EQ(clawAt(caught).treasures, i);
    EXPECT_EQ(clawAt(caught - 1).treasures, i - 1);
  }
  EXPECT_TRUE(clawAt(count).counting);
  std::vector<int> drops;
  for (int f = count + 1; f <= kFrames; ++f)
    if (clawAt(f).treasures < clawAt(f - 1).treasures) drops.push_back(f - count);
  EXPECT_EQ(drops, (std::vector<int>{7, 10, 17})) << "steps 100, 150 and 200";
  EXPECT_FALSE(clawAt(count + 17).counting);
  EXPECT_EQ(clawAt(kFrames).treasures, 0);

  // The ball game: once the crane has counted its catches, the ball's bar
  // sweeps from the frame the hero comes within reach of the mound, 5 a
  // frame, showing the distance from 100: empty at 100, where the throw is
  // allowed and the ball is pitched from the mound at 10 a frame. The swing
  // stops the sweep at 175, grade 3 of the bar's last half refill: the ball
  // leaves the plate at 8 a grade toward the floor's east edge and the
  // batter runs off, 15 faster at each press up to 40, its bar showing its
  // speed. Each frame of its flight the ball probes 70 down from where it
  // was: the floor's top 60 under it, which the probe's limits at its end
  // file as its ceiling, none as ground; past the edge the probe meets
  // nothing and the ball scores the hero's point.
  const std::string ball = demo::kBallName, batter = demo::kBatterName;
  // The entry of the ball or the batter: from its name to the next entry.
  const auto entryAt = [&](int f, const std::string& name) {
    const std::string& line = lines.at(f);
    const size_t at = line.find(" " + name + " ");
    return line.substr(at, line.find(name == ball ? " " + batter + " " : " eye ", at + 1) - at);
  };
  struct Game {
    float sweep = NAN, bar = NAN;
    int result = -1;
    std::string score;
  };
  const auto gameAt = [&](int f) {
    Game g;
    const std::string entry = entryAt(f, ball);
    char score[16] = {};
    std::sscanf(entry.c_str() + entry.find(" sweep "), " sweep %f result %d bar %f score %15s", &g.sweep, &g.result,
                &g.bar, score);
    g.score = score;
    return g;
  };
  // A runner's speed, place on its line and bar, while it runs.
  struct Run {
    float speed = NAN, at = NAN, bar = NAN;
  };
  const auto runAt = [&](int f, const std::string& name) {
    Run r;
    const std::string entry = entryAt(f, name);
    const size_t at = entry.find(" speed ");
    if (at != std::string::npos) std::sscanf(entry.c_str() + at, " speed %f at %f bar %f", &r.speed, &r.at, &r.bar);
    return r;
  };
  struct Probe {
    ePoint3 hit{NAN, NAN, NAN};
    float dist = NAN;
    bool none = false, ground = false;
  };
  const auto probeAt = [&](int f) {
    Probe p;
    const std::string entry = entryAt(f, ball);
    const std::string trace = entry.substr(entry.find(" trace "));
    p.none = trace.rfind(" trace ceiling none", 0) == 0;
    if (!p.none) std::sscanf(trace.c_str(), " trace ceiling %f %f %f dist %f", &p.hit.x, &p.hit.y, &p.hit.z, &p.dist);
    p.ground = trace.find(" ground none") == std::string::npos;
    return p;
  };
  const ePoint3 mound(demo::kMound[0], demo::kMound[1], -70 + demo::kBallHeight);
  EXPECT_EQ(actorIn(first, ball).at, mound);
  EXPECT_EQ(actorIn(first, ball).state, "Wait");
  EXPECT_EQ(firstInState(lines, ball, "Ready"), count);
  const int sweep = firstInState(lines, ball, "Sweep");
  ASSERT_GT(sweep, count);
  EXPECT_EQ(actorIn(lines.at(sweep - 1), ball).state, "Ready");
  EXPECT_LT(distance2D(heroIn(lines.at(sweep - 1)), mound), demo::kBallReach);
  EXPECT_GE(distance2D(heroIn(lines.at(sweep - 5)), mound), demo::kBallReach);
  EXPECT_EQ(gameAt(sweep).sweep, 0);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(gameAt(sweep + k).sweep, 5.0f * float(k)) << k;
    EXPECT_EQ(gameAt(sweep + k).bar, 100 - 5.0f * float(k - 1)) << k;
  }
  const int pitch = firstInState(lines, ball, "Pitch");
  EXPECT_EQ(pitch, sweep + 20) << "the throw is allowed at 100";
  EXPECT_EQ(actorIn(lines.at(pitch - 1), ball).at, mound);
  EXPECT_NEAR(actorIn(lines.at(pitch), ball).at.y, demo::kMound[1] - 10.13, 0.01);
  EXPECT_EQ(runAt(pitch, ball).speed, demo::kPitchSpeed);
  const int struck = firstInState(lines, ball, "Hit");
  EXPECT_EQ(struck, kSwingFrame + 1);
  EXPECT_EQ(gameAt(struck - 1).sweep, 175);
  EXPECT_EQ(gameAt(struck - 1).result, 3);
  EXPECT_EQ(gameAt(struck + 5).sweep, 175) << "the swing stops the sweep";
  EXPECT_EQ(gameAt(struck + 5).result, 3);
  EXPECT_EQ(runAt(struck, ball).speed, 3 * demo::kHitStep);
  EXPECT_EQ(actorIn(lines.at(struck), ball).at, ePoint3(472.84f, 327.61f, -10));
  const int homeRun = firstInState(lines, ball, "HomeRun");
  ASSERT_EQ(homeRun, struck + 7) << "the ball never leaves the floor";
  for (int f = struck; f < homeRun; ++f) {
    const Probe p = probeAt(f);
    const ePoint3 was = actorIn(lines.at(f - 1), ball).at;
    EXPECT_EQ(p.hit, ePoint3(was.x, was.y, -70)) << f;
    EXPECT_EQ(p.dist, demo::kBallHeight) << f;
    EXPECT_FALSE(p.ground) << f;
    EXPECT_EQ(gameAt(f).score, "0:0") << f;
  }
  EXPECT_EQ(probeAt(homeRun - 1).hit, ePoint3(587.05f, 365.68f, -70));
  EXPECT_GT(actorIn(lines.at(homeRun - 1), ball).at.x, 600) << "the probe before the step over the edge";
  EXPECT_TRUE(probeAt(homeRun).none);
  EXPECT_FALSE(probeAt(homeRun).ground);
  EXPECT_EQ(gameAt(homeRun).score, "1:0");
  EXPECT_EQ(actorIn(lines.at(homeRun + 20), ball).at, actorIn(lines.at(homeRun), ball).at) << "the flight ends";
  // A round later the bar sweeps again for the next pitch; each swing of the
  // course is a home run, and the fifth opens the finish's door.
  EXPECT_EQ(firstInState(lines, ball, "Sweep", homeRun), homeRun + int(demo::kRoundPause));
  std::vector<int> homeRuns;
  for (int f = homeRun; f <= kFrames; ++f)
    if (actorIn(lines.at(f), ball).state == "HomeRun" && actorIn(lines.at(f - 1), ball).state != "HomeRun")
      homeRuns.push_back(f);
  ASSERT_EQ(homeRuns.size(), size_t(demo::kHomeRuns));
  EXPECT_EQ(firstInState(lines, ball, "Missed"), 0) << "a swing of the course misses";
  EXPECT_EQ(gameAt(kFrames).score, std::to_string(demo::kHomeRuns) + ":0");
  EXPECT_EQ(kCourse.swings.size(), size_t(3 * demo::kHomeRuns)) << "a swing and two pumps a pitch";
  // The batter: the swing sets it off and each later press pumps it, the
  // third up to the top speed alone.
  EXPECT_EQ(actorIn(lines.at(struck - 1), batter).state, "Wait");
  EXPECT_EQ(firstInState(lines, batter, "Run"), struck);
  const struct {
    int from, to;
    float speed;
  } spells[] = {{struck, kRunFrames[0], demo::kRunStep},
                {kRunFrames[0] + 1, kRunFrames[1], 2 * demo::kRunStep},
                {kRunFrames[1] + 1, kRunFrames[1] + 5, demo::kRunTop}};
  for (const auto& spell : spells)
    for (int f = spell.from; f <= spell.to; ++f) {
      EXPECT_EQ(runAt(f, batter).speed, spell.speed) << f;
      EXPECT_EQ(runAt(f, batter).bar, spell.speed * 100 / demo::kRunTop) << f;
    }
  const int safe = firstInState(lines, batter, "Safe");
  EXPECT_EQ(safe, kRunFrames[1] + 6);
  EXPECT_EQ(actorIn(lines.at(safe), batter).at, ePoint3(demo::kBase[0], demo::kBase[1], -70));

  // The door: shut across the way to the finish until the fifth home run,
  // then sliding east into the wall at its speed until it has slid its way;
  // the hero never gets past the wall before, and walks through after to
  // the finish, whose credits start as it enters the finish's zone.
  const std::string door = demo::kDoorName;
  const ePoint3 shut(demo::kDoorAt[0], demo::kDoorAt[1], -70);
  const int open = firstInState(lines, door, "Open");
  ASSERT_GT(open, 0) << "the door never opens";
  EXPECT_EQ(open, homeRuns.back());
  EXPECT_EQ(actorIn(lines.at(open - 1), door).at, shut);
  const int opened = firstInState(lines, door, "Opened", open);
  ASSERT_GT(opened, open);
  EXPECT_NEAR(actorIn(lines.at(opened), door).at.x, shut.x + demo::kDoorSlide, demo::kDoorSpeed);
  // The same step each frame, about its speed (the spline's walk measures
  // its way a little short).
  const float slid = actorIn(lines.at(open + 1), door).at.x - actorIn(lines.at(open), door).at.x;
  EXPECT_NEAR(slid, demo::kDoorSpeed, 0.15);
  for (int f = open + 1; f < opened; ++f) {
    const ePoint3 at = actorIn(lines.at(f), door).at;
    EXPECT_NEAR(at.x - actorIn(lines.at(f - 1), door).at.x, slid, 0.02) << f;
    EXPECT_EQ(at.y, shut.y) << f;
    EXPECT_EQ(at.z, shut.z) << f;
  }
  for (int f = 1; f < opened; ++f) ASSERT_LT(heroIn(lines.at(f)).y, demo::kWallY) << f;
  const int credits = firstWith(lines, " credits");
  ASSERT_GT(credits, opened) << "the hero never reaches the finish";
  EXPECT_GE(heroIn(lines.at(credits)).y, 800);
  EXPECT_LT(heroIn(lines.at(credits - 3)).y, 800);

  // The HUD's two boxes at the top, read by the light left rims of their
  // frames: the ball game's score from its first pitch, under its caption,
  // the shooting panel from the start; both gone once the credits roll (the
  // backdrop has darkened the sky below the rims' brightness by then).
  ASSERT_LT(credits, kFrames - 30);
  ASSERT_LT(kScoreShot, credits);
  struct Rim {
    const char* name;
    int x0, y0, x1, y1;  // in the 800 x 600 window
  };
  const Rim scoreRim{"score box", 267, 15, 272, 90}, panelRim{"shooting panel", 514, 35, 518, 85};
  const auto litCount = [](const eBitmap* picture, int x0, int y0, int x1, int y1, int over) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += brightness(pixel(picture, x, y)) > over;
    return lit;
  };
  const auto litShare = [&](const eBitmap* picture, int x0, int y0, int x1, int y1, int over) {
    return 100 * litCount(picture, x0, y0, x1, y1, over) / ((x1 - x0) * (y1 - y0));
  };
  eRef<eBitmap> scored = shot("score.tga"), rolling = shot("credits.tga"), early = shot("fight.tga");
  ASSERT_EQ(scored->_width, 800);
  ASSERT_EQ(rolling->_width, 800);
  const struct {
    const char* shot;
    const eBitmap* picture;
    Rim rim;
    bool shown;
  } rims[] = {{"fight", early, scoreRim, false}, {"fight", early, panelRim, true},
              {"score", scored, scoreRim, true}, {"score", scored, panelRim, true},
              {"credits", rolling, scoreRim, false}, {"credits", rolling, panelRim, false}};
  for (const auto& r : rims) {
    const int share = litShare(r.picture, r.rim.x0, r.rim.y0, r.rim.x1, r.rim.y1, 450);
    EXPECT_EQ(share > 80, r.shown) << r.rim.name << " " << share << " " << root << r.shot << ".tga";
    EXPECT_TRUE(share > 80 || share < 5) << r.rim.name << " " << share << " " << root << r.shot << ".tga";
  }
  // The caption's white word over the white numbers (overlay y 12 to 26
  // and 30 to 48), neither there before the game.
  const struct {
    const char* name;
    int y0, y1, least;
  } rows[] = {{"the caption", 14, 33, 30}, {"the numbers", 38, 61, 100}};
  for (const auto& r : rows) {
    EXPECT_GT(litCount(scored, 300, r.y0, 460, r.y1, 600), r.least) << r.name << " " << root << "score.tga";
    EXPECT_EQ(litCount(early, 300, r.y0, 460, r.y1, 600), 0) << r.name << " " << root << "fight.tga";
  }

  // The fight: the hero in the middle, the knocked bee's yellow above it.
  eRef<eBitmap> fight = shot("fight.tga");
  ASSERT_EQ(fight->_width, 800);
  int blue = 0, yellow = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 200; x < 600; ++x) {
      const uint32_t c = pixel(fight, x, y);
      blue += channel(c, 2) > 180 && channel(c, 0) < 80;
      yellow += y < 250 && channel(c, 0) > 200 && channel(c, 1) > 160 && channel(c, 2) < 90;
    }
  // Small at the follow camera's distance, whatever its figure.
  EXPECT_GT(blue, 100) << root << "fight.tga";
  EXPECT_GT(yellow, 200) << root << "fight.tga";
  // The crosshair's white cross in the middle of the picture while an egg
  // is aimed, and not before.
  eRef<eBitmap> aiming = shot("aim.tga");
  for (const auto& [x, y] : {std::pair{399, 299}, {400, 300}, {399, 280}, {380, 299}}) {
    EXPECT_EQ(pixel(aiming, x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << " " << y << " " << root << "aim.tga";
    EXPECT_NE(pixel(fight, x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << " " << y << " " << root << "fight.tga";
  }
}

}  // namespace

namespace {

// The course's walk into the ring, where the bee wakes,
// the pause menu opened (the start button) at frame 63: holding
// R1, the face buttons typed one by one spell the unlimited energy's
// sequence (cross, square, circle, square, triangle, cross, square,
// circle), and the start button closes the menu. The bee's dash that took
// 10 of the hero's energy above leaves it at 100.
// The stick held forward from the start walks the hero along x 0 into the
// shut door, whose body stops it a hull's radius (30) short of its face,
// 655, a unit kept off: the finish beyond (y 800) is never reached.
TEST_F(ArenaRun, TheShutDoorStopsTheHeroWalkingStraightAhead) {
  const int kFramesHeld = 120;
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n", {"-dialog=accept", "-frames=" + std::to_string(kFramesHeld)}, "ahead"), 0)
      << output("ahead");
  const std::map<int, std::string> lines = frames("ahead");
  ASSERT_EQ(lines.size(), size_t(kFramesHeld)) << output("ahead");
  for (const auto& [frame, line] : lines) {
    EXPECT_LT(heroIn(line).y, 700) << line;
    EXPECT_EQ(actorIn(line, demo::kDoorName).state, "Shut") << line;
    EXPECT_EQ(line.find(" credits"), std::string::npos) << line;
  }
  const float stop = demo::kDoorAt[1] - demo::kDoorHalf[1] - 31;
  EXPECT_LT(heroIn(lines.at(30)).y, stop - 10);
  for (const int f : {60, kFramesHeld}) {
    EXPECT_NEAR(heroIn(lines.at(f)).y, stop, 0.01) << f;
    EXPECT_NEAR(heroIn(lines.at(f)).x, 0, 5) << f;
  }
}

TEST_F(ArenaRun, ACheatTypedInThePauseMenuKeepsTheHerosEnergy) {
  std::string keys;
  std::istringstream course(kKeys);
  for (std::string line; std::getline(course, line) && std::stoi(line) < 63;) keys += line + "\n";
  keys += "63 pad 0 0 128\n64 pad 0 0 0\n";
  const int kR1 = 16, kStart = 128;
  int f = 68;
  for (const int letter : {1, 2, 4, 2, 8, 1, 2, 4}) {
    keys += std::to_string(f) + " pad 0 0 " + std::to_string(kR1 | letter) + "\n" + std::to_string(f + 1) +
            " pad 0 0 " + std::to_string(kR1) + "\n";
    f += 2;
  }
  keys += std::to_string(f) + " pad 0 0 0\n" + std::to_string(f + 2) + " pad 0 0 " + std::to_string(kStart) + "\n" +
          std::to_string(f + 3) + " pad 0 0 0\n";
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=140"}, "cheat"), 0) << output("cheat");
  const std::map<int, std::string> lines = frames("cheat");
  ASSERT_EQ(lines.size(), 140u) << output("cheat");
  // The menu is up from frame 64 to 86; the last letter's release counts
  // in frame 84, the cheat staying on once the game runs again.
  for (const auto& [frame, line] : lines) {
    EXPECT_EQ(line.find(" menu ") != std::string::npos, frame >= 64 && frame <= 86) << line;
    EXPECT_EQ(line.find(" cheat UNLIMITED_ENERGY") != std::string::npos, frame >= 84) << line;
    EXPECT_EQ(energyIn(line), 100) << line;
  }
  EXPECT_EQ(firstInState(lines, demo::kBeeName, "Dash"), 106);
  EXPECT_EQ(firstInState(lines, demo::kBeeName, "Rest", 106), 118);
}

// The game's own table, where the arena is level 6: the unlimited energy's
// sequence typed in the hub's pause menu as above, the level key taking the
// game on level by level to the arena, loaded in frame 112, and there the
// pad of the fight above from its frame 1 on. The bee dashes at the hero,
// which keeps its energy, and the punch knocks it back: the fight's
// end reached with the hero's energy at 100 all along earns the bee's
// achievement, which the save folder's achievements file then holds.
TEST_F(ArenaRun, TheBeeKnockedWithoutLosingEnergyEarnsItsAchievement) {
  useTheGamesTable();
  const int kR1 = 16, kStart = 128, kLevelKey = 50, kArenaFrame = 112;
  std::string keys = "3 pad 0 0 " + std::to_string(kStart) + "\n4 pad 0 0 0\n";
  int f = 8;
  for (const int letter : {1, 2, 4, 2, 8, 1, 2, 4}) {
    keys += std::to_string(f) + " pad 0 0 " + std::to_string(kR1 | letter) + "\n" + std::to_string(f + 1) +
            " pad 0 0 " + std::to_string(kR1) + "\n";
    f += 2;
  }
  keys += std::to_string(f) + " pad 0 0 0\n" + std::to_string(f + 2) + " pad 0 0 " + std::to_string(kStart) + "\n" +
          std::to_string(f + 3) + " pad 0 0 0\n";
  for (int k = 0; k < 6; ++k)
    keys += std::to_string(35 + 15 * k) + " " + std::to_string(kLevelKey) + "\n" + std::to_string(36 + 15 * k) + "\n";
  // The arena's pad, its frames moved to the arena's first.
  std::istringstream arenaKeys(kKeys);
  for (std::string line; std::getline(arenaKeys, line);) {
    const size_t space = line.find(' ');
    const int frame = std::stoi(line.substr(0, space));
    if (frame > kPunchFrame + 1) break;
    keys += std::to_string(frame + kArenaFrame - 1) + line.substr(space) + "\n";
  }
  const int kRunFrames = kArenaFrame + kPunchFrame + 10;
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=" + std::to_string(kRunFrames)}, "earn"), 0) << output("earn");
  const std::map<int, std::string> lines = frames("earn");
  ASSERT_EQ(lines.size(), size_t(kRunFrames)) << output("earn");
  EXPECT_EQ(firstFrame(lines, " level arena "), kArenaFrame);
  for (auto it = lines.lower_bound(kArenaFrame); it != lines.end(); ++it) {
    EXPECT_NE(it->second.find(" cheat UNLIMITED_ENERGY"), std::string::npos) << it->second;
    EXPECT_EQ(energyIn(it->second), 100) << it->second;
  }
  const int dash = firstInState(lines, demo::kBeeName, "Dash", kArenaFrame);
  ASSERT_GT(dash, kArenaFrame) << "the bee never dashes";
  EXPECT_LT(dash, kArenaFrame + kPunchFrame - 1);
  EXPECT_EQ(firstInState(lines, demo::kBeeName, "Knocked", kArenaFrame), kArenaFrame + kPunchFrame);

  const std::string stored = readTestFile(saveFolder() + "achievements.ini");
  std::string line;
  const std::string bee =
      "[ZIB2_ACHIEVEMENT_1_3]\nname = \"Untouched by the Bee\"\n"
      "desc = \"Knock the arena's bee back without losing energy.\"\nachieved = 1\n";
  EXPECT_NE(stored.find(bee), std::string::npos) << stored;
  // The other eight stay unearned.
  size_t earned = 0, unearned = 0;
  for (std::istringstream in(stored); std::getline(in, line);) {
    earned += line == "achieved = 1";
    unearned += line == "achieved = 0";
  }
  EXPECT_EQ(earned, 1u) << stored;
  EXPECT_EQ(unearned, 8u) << stored;
}

}  // namespace
