// The snow level's course, played by the program under a scripted pad and
// read back from the frame log and a screenshot of the snowboard camera:
// the board's ride, jump, landing and rail, the ice, the spring trunk,
// strafing and its hop, each mode named by the hero's state in the log;
// then the running race with its countdown and the rail camera, the
// speed-up run and the flying helmet's climb to its ceiling; along the way
// the hero's steps by ground and how long each sounds, its prints (found by
// pixels in a picture), the board's marks, the runner's trail, the field
// clock's ticks and the bell's keyed strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// What one frame's log says of the hero and the view.
struct SnowFrame {
  float x = 0, y = 0, z = 0;
  std::string state;   // the hero's innermost state
  float speed = -1;    // its horizontal speed a frame
  std::string camera;  // the class of the camera source drawn
  float fov = 0;
  float facing = 0;  // degrees from +Y toward +X
  int shake = -1;    // frames into a camera shake, while one runs
  // The race: the player's runner's state, the countdown's clock while it
  // runs; in the race the runner's laps done and parameter, lap, place,
  // clock and pace, the rivals' progress; the record once kept.
  float rail = -1;  // the path camera's place on its rail while it is drawn
  float eye[3] = {};
  float sky[3] = {};
  bool depthless = false;  // the sky in a depthless group
  std::string runner;
  int countdown = -1;
  float progress = -1;
  int lap = 0, place = 0, clock = -1, pace = -1;
  float rivals[3] = {-1, -1, -1};
  int record = -1;
  // The hero's prints lying on the ground and the newest one's place; the
  // step its emitter played last, with the volume and pan computed and
  // the ground's sound tag; the board's ribbon ends.
  int prints = -1;
  float print[3] = {};
  std::string step;
  float volume = -1, pan = 0;
  int tag = -1;
  float marks[4] = {};
  // The runner's trail copies shown, its read-outs' line room, and the
  // clock's ticks into its second.
  int trail = -1, position = -1, fields = -1, clockTick = -1;
  // The keeper's flake while it flies round its perch or hovers over it.
  bool flake = false;
  std::string flying;  // "1" while it does
  float flakeAt[3] = {};
  // The bell's cup height, and in the frame a key passes the stroke it
  // started: the key's tick, the sample, whether its voice has started and
  // its volume.
  float bell = 0;
  int stroke = -1;
  std::string strokeSample, strokeVoice;
  float strokeVolume = -1;
  // While the helmet lifts the hero: the height it took off from, the
  // ceiling over it and whether it may rise on ("up" or "ceiling").
  float helmetFrom = 0, helmetCeiling = 0;
  std::string helmet;
};

SnowFrame parseFrame(const std::string& line) {
  SnowFrame f;
  const auto word = [&](const char* key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + std::strlen(key), to = line.find(' ', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  std::sscanf(line.c_str(), "frame %*d hero %f %f %f", &f.x, &f.y, &f.z);
  f.state = word(" state ");
  if (const std::string s = word(" speed "); !s.empty()) f.speed = std::stof(s);
  // The snow log's camera, after the frame log's own.
  if (const size_t at = line.rfind(" camera "); at != std::string::npos)
    f.camera = line.substr(at + 8, line.find(' ', at + 8) - at - 8);
  if (const std::string a = word(" facing "); !a.empty()) f.facing = std::stof(a);
  if (const std::string k = word(" shake "); !k.empty()) f.shake = std::stoi(k);
  if (const std::string v = word(" fov "); !v.empty()) f.fov = std::stof(v);
  if (const std::string r = word(" rail "); !r.empty()) f.rail = std::stof(r);
  if (const size_t at = line.find(" eye "); at != std::string::npos)
    std::sscanf(line.c_str() + at, " eye %f %f %f", &f.eye[0], &f.eye[1], &f.eye[2]);
  if (const size_t at = line.find(" sky "); at != std::string::npos)
    std::sscanf(line.c_str() + at, " sky %f %f %f", &f.sky[0], &f.sky[1], &f.sky[2]);
  f.depthless = line.find(" depthless") != std::string::npos;
  f.runner = word(" runner ");
  if (const std::string c = word(" countdown "); !c.empty()) f.countdown = std::stoi(c);
  if (const size_t at = line.find(" race "); at != std::string::npos)
    std::sscanf(line.c_str() + at, " race %f lap %d place %d clock %d pace %d rivals %f %f %f", &f.progress, &f.lap,
                &f.place, &f.clock, &f.pace, &f.rivals[0], &f.rivals[1], &f.rivals[2]);
  if (const std::string r = word(" record "); !r.empty()) f.record = std::stoi(r);
  if (const size_t at = line.find(" prints "); at != std::string::npos)
    std::sscanf(line.c_str() + at, " prints %d %f %f %f", &f.prints, &f.print[0], &f.print[1], &f.print[2]);
  if (const size_t at = line.find(" step "); at != std::string::npos) {
    char sample[64] = {};
    std::sscanf(line.c_str() + at, " step %63s %*s %f %f tag %x", sample, &f.volume, &f.pan, &f.tag);
    f.step = sample;
  }
  if (const size_t at = line.find(" marks "); at != std::string::npos)
    std::sscanf(line.c_str() + at, " marks %f %f %f %f", &f.marks[0], &f.marks[1], &f.marks[2], &f.marks[3]);
  if (const std::string t = word(" trail "); !t.empty()) f.trail = std::stoi(t);
  if (const std::string n = word(" eShowPosition "); !n.empty()) f.position = std::stoi(n);
  if (const std::string n = word(" eTextWriterFields2 "); !n.empty()) f.fields = std::stoi(n);
  if (const size_t at = line.rfind(" clock "); at != std::string::npos && line.find(" depthless") < at)
    f.clockTick = std::stoi(line.substr(at + 7));
  if (const size_t at = line.find(" flake "); at != std::string::npos)
    f.flake = std::sscanf(line.c_str() + at, " flake %f %f %f", &f.flakeAt[0], &f.flakeAt[1], &f.flakeAt[2]) == 3;
  f.flying = f.flake ? "1" : "";
  if (const std::string b = word(" bell "); !b.empty()) f.bell = std::stof(b);
  if (const size_t at = line.find(" stroke "); at != std::string::npos) {
    char sample[64] = {}, voice[8] = {};
    std::sscanf(line.c_str() + at, " stroke %d %63s %7s %f", &f.stroke, sample, voice, &f.strokeVolume);
    f.strokeSample = sample;
    f.strokeVoice = voice;
  }
  if (const size_t at = line.find(" helmet "); at != std::string::npos) {
    char up[16] = {};
    std::sscanf(line.c_str() + at, " helmet %f %f %15s", &f.helmetFrom, &f.helmetCeiling, up);
    f.helmet = up;
  }
  return f;
}

// The meadow first, then the snow level; M, held in frame 3 alone, goes
// on to the snow level (as in the story's runs).
constexpr const char* kToSnow = "3 50\n4\n";
// Enter on the snowman's question (its first answer, the timed task) sets
// the hero free; the right arrow turns the camera east, and the stick
// forward walks the hero east off the field. It lets go on the ice, pushes
// again on firm ground, lets go in the spring trunk's flight, and holds
// the strafe button (pad button 5) with the stick to the left.
constexpr int kAnswer = 230, kEast = 235;
// The follow camera turned that long stands a little south of east: on the
// run-out after the landing the stick held forward and to the left steers
// the board back onto the rail's line.
constexpr int kSteer = 338, kSteerEnd = 344;
// Seven presses of the punch button, four frames apart, pump the runner.
constexpr int kPump = 551, kPresses = 7;
constexpr int kIceFree = 401, kIceEnd = 433, kFlight = 466, kStrafe = 496, kHop = 506, kStrafeEnd = 536;
// After the race the stick to the right (the follow camera, turned by the
// strafing, looks north-east there) walks the hero east and round south-east
// into the rail camera's view.
constexpr int kToRail = 631, kRailStop = 661, kRailEnd = 691;
// Then the stick to the right and back (the rail camera looks north-west at
// the hero there) takes the hero onto the race ground, where it picks up
// the speed-up power and runs east until the stick lets go.
constexpr int kToSpeedUp = 696, kSpeedUpStop = 721;
// Then the stick forward and to the right (north under the follow camera,
// which looks north-west) walks it into the flying helmet, which lifts it.
constexpr int kToHelmet = 725, kHelmetStop = 741;
constexpr int kFrames = 780;
// A frame on the board, halfway down the slope.
constexpr int kBoardShot = 311;
// A frame of the hero standing on the platform, the camera high over it.
constexpr int kShadowShot = 546;
// The snow level's first frame, after the meadow's four.
constexpr int kSnowStart = 5;

class SnowRun : public GameFlowKeys {
 protected:
  void SetUp() override {
    GameFlowKeys::SetUp();
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini",
                                     demo::argumentFile("+level:\"meadow\"\n+level:\"snow\"\n+level:\"orchard\"\n")));
  }
  std::map<int, SnowFrame> snowLog(const std::string& name) {
    std::map<int, SnowFrame> frames;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d ", &frame) == 1 && line.find(" level snow") != std::string::npos)
        frames[frame] = parseFrame(line);
    }
    return frames;
  }
  // The first frame from from on whose hero (or another actor's) state is state.
  static int firstIn(const std::map<int, SnowFrame>& frames, const std::string& state, int from = 0,
                     std::string SnowFrame::*of = &SnowFrame::state) {
    for (const auto& [n, f] : frames)
      if (n >= from && f.*of == state) return n;
    return 0;
  }
};

// One run plays the course: the hero walks east off the snowfield (the
// camera turned east with the right-stick keys first) onto the board's
// snow and rides it under the snowboard camera, leaves the kicker's lip,
// lands under a wider view that narrows again while the camera shakes,
// slides along the rail, steps off on firm ground, slides over the ice
// with the stick let go, is thrown onto the platform by the spring trunk
// and strafes there with a hop; its coming starts the race's countdown,
// the punch button pumps the runner to the lead and the record, and the
// hero walks on under the rail camera, onto the race ground's speed-up
// and into the flying helmet, which lifts it to its ceiling.
TEST_F(SnowRun, TheCourseRidesJumpsSlidesFliesAndStrafes) {
  std::string pumps;
  for (int n = 0; n < kPresses; ++n)
    pumps += std::to_string(kPump + 4 * n) + " pad 0 0 4\n" + std::to_string(kPump + 4 * n + 2) + " pad 0 0 0\n";
  const std::string keys = std::string(kToSnow) + std::to_string(kAnswer) + " 28\n" + std::to_string(kAnswer + 2) +
                           "\n" + std::to_string(kEast) + " 205\n" + std::to_string(kEast + 15) + "\n" +
                           std::to_string(kEast + 17) + " pad 0 1000 0\n" + std::to_string(kSteer) +
                           " pad -1000 1000 0\n" + std::to_string(kSteerEnd) + " pad 0 1000 0\n" + std::to_string(kIceFree) + " pad 0 0 0\n" +
                           std::to_string(kIceEnd) + " pad 0 1000 0\n" + std::to_string(kFlight) + " pad 0 0 0\n" +
                           std::to_string(kStrafe) + " pad -1000 0 32\n" + std::to_string(kHop) + " pad -1000 0 33\n" +
                           std::to_string(kHop + 2) + " pad -1000 0 32\n" + std::to_string(kStrafeEnd) +
                           " pad 0 0 0\n" + pumps +
                           std::to_string(kToRail) + " pad 1000 0 0\n" + std::to_string(kRailStop) + " pad 0 0 0\n" +
                           std::to_string(kToSpeedUp) + " pad 839 -545 0\n" + std::to_string(kSpeedUpStop) + " pad 0 0 0\n" +
                           std::to_string(kToHelmet) + " pad 350 1000 0\n" + std::to_string(kHelmetStop) + " pad 0 0 0\n";
  ASSERT_EQ(runWithKeys(keys,
                        {"-dialog=accept", "-frames=" + std::to_string(kFrames),
                         "-shot=" + root + "board.tga@" + std::to_string(kBoardShot),
                         "-shot=" + root + "shadow.tga@" + std::to_string(kShadowShot), "-shot=" + root + "prints.tga@" + std::to_string(kRailEnd),
                         "-shot=" + root + "start.tga@" + std::to_string(kSnowStart)},
                        "course"),
            0)
      << output("course");
  const std::map<int, SnowFrame> frames = snowLog("course");
  ASSERT_EQ(frames.count(kFrames), 1u) << output("course");

  // The board: taken where the snow begins, under the snowboard camera;
  // walking before it under the follow camera.
  const int board = firstIn(frames, "Board");
  ASSERT_EQ(board, 294) << "the hero never took the board";
  EXPECT_FLOAT_EQ(frames.at(board).x, 611.76f);
  EXPECT_EQ(frames.at(board - 1).state, "Walk");
  EXPECT_EQ(frames.at(board - 1).camera, "eFollowCameraCtrl");
  // Down the slope the speed grows to the board's limit of 40 a frame.
  EXPECT_FLOAT_EQ(frames.at(board).speed, 15);
  EXPECT_FLOAT_EQ(frames.at(board + 10).speed, 34.33f);
  EXPECT_FLOAT_EQ(frames.at(board + 18).speed, 39.23f);

  // The jump: twelve frames in the air from the kicker's lip, the view
  // wide (95 degrees) from the second of them, the landing 160 below the
  // lip and 328 on; then the view narrows to 75 and the camera shakes
  // from the landing for its 19 frames.
  const int air = firstIn(frames, "BoardJump");
  ASSERT_EQ(air, 326) << "the board never left the snow";
  const int landing = firstIn(frames, "Board", air);
  ASSERT_EQ(landing, air + 12) << "the board never landed";
  EXPECT_FLOAT_EQ(frames.at(air).z, -222.46f);
  EXPECT_FLOAT_EQ(frames.at(landing).x, 2046.53f);
  EXPECT_FLOAT_EQ(frames.at(landing).z, -381.98f);
  for (int n = air; n < landing; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(frames.at(n).state, "BoardJump");
    EXPECT_GT(frames.at(n).z, frames.at(n + 1).z) << "falling all the way";
    EXPECT_FLOAT_EQ(frames.at(n).fov, n == air ? 75 : 95);
  }
  EXPECT_FLOAT_EQ(frames.at(landing + 1).fov, 75);
  for (int n = board; n < landing + 25; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(frames.at(n).camera, "eSnowCameraCtrl");
    EXPECT_EQ(frames.at(n).shake, n < landing || n >= landing + 19 ? -1 : n - landing + 1);
  }

  // The rail on the run-out: the board slides along its guide, 40 a frame
  // on its line (y 0, taken a little beside it) 2 over the snow, and rides
  // the snow again past it.
  const int rail = firstIn(frames, "Rail");
  ASSERT_EQ(rail, 359) << "the board never took the rail";
  EXPECT_EQ(frames.at(rail - 1).state, "Board");
  for (int n = rail + 2; n < rail + 7; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(frames.at(n).state, "Rail");
    EXPECT_NEAR(frames.at(n).x - frames.at(n - 1).x, 40, 0.02);
    EXPECT_NEAR(frames.at(n).y, 0, 1.5);
    EXPECT_FLOAT_EQ(frames.at(n).z, -478);
  }
  EXPECT_FLOAT_EQ(frames.at(rail + 7).x, 3040) << "the rail's end";
  EXPECT_EQ(frames.at(rail + 8).state, "Board");
  EXPECT_FLOAT_EQ(frames.at(rail + 8).z, -480);

  // Off the board on firm ground, under the follow camera again.
  const int walk = firstIn(frames, "Walk", landing);
  ASSERT_EQ(walk, 369) << "the hero never stepped off the board";
  EXPECT_GE(frames.at(walk).x, 3100);
  EXPECT_EQ(frames.at(walk).camera, "eFollowCameraCtrl");

  // The ice: with the stick let go the hero slides on at 20 a frame.
  const int ice = firstIn(frames, "Ice");
  ASSERT_EQ(ice, 396) << "the hero never slid on the ice";
  ASSERT_LT(ice, kIceFree);
  const int iceEnd = firstIn(frames, "Walk", ice);
  EXPECT_EQ(iceEnd, 436);
  for (int n = kIceFree + 1; n < iceEnd; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FLOAT_EQ(frames.at(n).speed, 20);
    EXPECT_NEAR(frames.at(n).x - frames.at(n - 1).x, 20, 0.02);
  }

  // The spring trunk: the flight from the trunk to its destination over
  // the platform, 330 above the ground, rising on to 337.53 above it.
  const int spring = firstIn(frames, "Spring");
  ASSERT_EQ(spring, 451) << "the spring trunk never threw the hero";
  float top = -1e9f;
  int arrival = 0;
  for (int n = spring; frames.at(n).state == "Spring"; ++n) {
    top = std::max(top, frames.at(n).z);
    if (!arrival && frames.at(n).x == 5050 && frames.at(n).z == -150) arrival = n;
  }
  EXPECT_EQ(arrival, 482);
  EXPECT_FLOAT_EQ(top - (-480), 337.53f);
  EXPECT_FLOAT_EQ(frames.at(kStrafe - 1).z, -180) << "on the platform";

  // Strafing: with the strafe button held the stick to the left moves the
  // hero 10 a frame sideways while it keeps facing east; the jump button
  // makes it hop, still facing east, 16 high and 102.52 on, and it strafes
  // on where it lands.
  const int strafe = firstIn(frames, "Strafe");
  ASSERT_EQ(strafe, kStrafe + 1) << "the hero never strafed";
  const int hop = firstIn(frames, "StrafeJump");
  ASSERT_EQ(hop, kHop + 1) << "the hero never hopped while strafing";
  const int down = firstIn(frames, "Strafe", hop);
  ASSERT_EQ(down, hop + 7) << "the hop never landed";
  float hopTop = -1e9f;
  for (int n = strafe; n <= kStrafeEnd; ++n) {
    SCOPED_TRACE(n);
    const SnowFrame& f = frames.at(n);
    EXPECT_EQ(f.state, n < hop || n >= down ? "Strafe" : "StrafeJump");
    EXPECT_FLOAT_EQ(f.facing, 90);
    if (n >= hop && n < down) {
      hopTop = std::max(hopTop, f.z);
      continue;
    }
    EXPECT_FLOAT_EQ(f.x, n < hop ? 5050 : 5144.23f);
    if (n != down) {
      EXPECT_FLOAT_EQ(f.y - frames.at(n - 1).y, 10);
    }
  }
  EXPECT_FLOAT_EQ(hopTop, -164);
  EXPECT_EQ(frames.at(kStrafeEnd + 1).state, "Walk");

  // The race: the hero coming onto the platform starts the countdown, one
  // tick a frame; its "go" comes at tick 61 and starts the race and the
  // rivals, and the words have faded out after tick 80.
  const int countdown = firstIn(frames, "Countdown", 0, &SnowFrame::runner);
  ASSERT_EQ(countdown, 469) << "the countdown never ran";
  EXPECT_EQ(frames.at(countdown - 1).runner, "Waiting");
  EXPECT_GT(frames.at(countdown).x, 4800) << "over the platform";
  const int go = firstIn(frames, "Race", 0, &SnowFrame::runner);
  ASSERT_EQ(go, countdown + 61) << "the race never started";
  for (int n = countdown; n < countdown + 81; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(frames.at(n).countdown, n - countdown);
    EXPECT_EQ(frames.at(n).runner, n < go ? "Countdown" : "Race");
  }
  EXPECT_EQ(frames.at(countdown + 81).countdown, -1);
  // The rivals set off at "go", the fastest (24 a tick) ahead; the runner
  // waits for the punch button, the runners ahead of it counted in its place.
  EXPECT_FLOAT_EQ(frames.at(go).rivals[0], 0.011f);
  EXPECT_FLOAT_EQ(frames.at(go).rivals[2], 0.013f);
  EXPECT_EQ(frames.at(go).clock, 1);
  EXPECT_EQ(frames.at(go + 1).place, 4);
  EXPECT_EQ(frames.at(kPump).pace, 0);
  EXPECT_FLOAT_EQ(frames.at(kPump).progress, 0);
  // Each press adds 6 to the pace up to its most, 36: the seventh adds nothing.
  for (int n = 0; n < kPresses; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(frames.at(kPump + 4 * n + 1).pace, std::min(6 * (n + 1), 36));
  }
  // The runner overtakes the three rivals in three frames and keeps the lead.
  const struct {
    int frame, place;
  } places[] = {{590, 4}, {591, 3}, {592, 2}, {593, 1}, {630, 1}};
  for (const auto& p : places) EXPECT_EQ(frames.at(p.frame).place, p.place) << p.frame;
  // Two laps: the second from frame 597, finished at 631 after 97 ticks of
  // the race's clock (slower while the runner's pace is low), the record.
  EXPECT_EQ(frames.at(596).lap, 1);
  EXPECT_EQ(frames.at(597).lap, 2);
  const int finished = firstIn(frames, "Finished", 0, &SnowFrame::runner);
  ASSERT_EQ(finished, 631) << "the race never finished";
  EXPECT_FLOAT_EQ(frames.at(finished - 1).progress, 1.966f);
  EXPECT_EQ(frames.at(finished - 1).clock, 96);
  EXPECT_EQ(frames.at(finished - 1).record, -1);
  EXPECT_EQ(frames.at(finished).record, 97);
  EXPECT_EQ(frames.at(kFrames).record, 97);

  // The rail camera: from the platform's east part on the hero is watched
  // from the rail south of the race, which runs 1600 along +X from x 4900,
  // y -250, 40 above the ground; the camera slides along it to stay 600
  // from the hero (once the hero is near enough for that: it starts 643
  // from the rail's line), and stands still when the hero stands.
  const int watched = firstIn(frames, "ePathCamCtrl", 0, &SnowFrame::camera);
  ASSERT_EQ(watched, 643) << "the rail camera never took over";
  EXPECT_EQ(frames.at(watched - 1).camera, "eFollowCameraCtrl");
  EXPECT_GT(frames.at(watched).x, 5300);
  const struct {
    int frame;
    float rail;
  } slide[] = {{watched, 0.1260f}, {650, 0.3290f}, {655, 0.4488f}, {kRailStop, 0.5896f}, {kRailEnd, 0.5896f}};
  for (const auto& r : slide) EXPECT_FLOAT_EQ(frames.at(r.frame).rail, r.rail) << r.frame;
  for (int n = watched; n <= kRailEnd; ++n) {
    SCOPED_TRACE(n);
    const SnowFrame& f = frames.at(n);
    ASSERT_EQ(f.camera, "ePathCamCtrl");
    if (n >= 654) {
      EXPECT_NEAR(std::hypot(f.x - (4900 + 1600 * f.rail), f.y + 250), 600, 0.5) << "the look distance";
    }
  }
  // The view blends from the follow camera's eye to the rail's point.
  const SnowFrame& last = frames.at(kRailEnd);
  EXPECT_NEAR(last.eye[0], 4900 + 1600 * last.rail, 0.1) << "the rail's place is logged to 4 places";
  EXPECT_FLOAT_EQ(last.eye[1], -250);
  EXPECT_FLOAT_EQ(last.eye[2], 40);
  EXPECT_GT(frames.at(watched + 10).eye[1], 100) << "still blending";

  // The sky hangs in a depthless group and stands at the eye in every frame.
  for (const auto& [n, f] : frames) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(f.depthless);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(f.sky[k], f.eye[k]);
  }

  // The speed-up power: picked up on the race ground, it turns the hero to
  // the stick at once and runs it by its run's stride, 30 a frame (twice the
  // walk's 15), until the stick lets go.
  const int speedUp = firstIn(frames, "SpeedUp", kRailEnd);
  ASSERT_EQ(speedUp, 701) << "the hero never took the speed-up";
  EXPECT_GT(frames.at(speedUp).x, 5600) << "on the race ground";
  EXPECT_FLOAT_EQ(frames.at(speedUp - 1).speed, 15);
  EXPECT_FLOAT_EQ(frames.at(speedUp).facing, 134.4f);
  EXPECT_FLOAT_EQ(frames.at(speedUp + 1).facing, 85.7f);
  for (int n = speedUp + 1; n <= kSpeedUpStop; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(frames.at(n).state, "SpeedUp");
    EXPECT_FLOAT_EQ(frames.at(n).speed, 30);
  }
  EXPECT_EQ(frames.at(kSpeedUpStop + 1).state, "Walk");
  EXPECT_FLOAT_EQ(frames.at(kSpeedUpStop + 2).speed, 0);

  // The flying helmet: walked into north of the run's end, it lifts the
  // hero off the race ground (-180), climbing 15 a tick less a quarter
  // tick's square, free to rise on while at or under the helmet's ceiling
  // 150 over where it took off. In the frame it climbs past the ceiling,
  // 2.75 over it, the script turns it into a glide down, which lands.
  const int fly = firstIn(frames, "Fly", kSpeedUpStop);
  ASSERT_EQ(fly, 738) << "the helmet never lifted the hero";
  EXPECT_EQ(frames.at(fly - 1).state, "Walk");
  const int glide = firstIn(frames, "Glide", fly);
  ASSERT_EQ(glide, 751) << "the helmet never turned the hero back";
  for (int n = fly + 1; n < glide; ++n) {
    SCOPED_TRACE(n);
    const SnowFrame& f = frames.at(n);
    EXPECT_FLOAT_EQ(f.helmetFrom, -180);
    EXPECT_FLOAT_EQ(f.helmetCeiling, 150);
    EXPECT_EQ(f.helmet, "up");
    EXPECT_GT(f.z, frames.at(n - 1).z) << "climbing";
    EXPECT_LE(f.z, -180 + 150) << "under the ceiling";
  }
  EXPECT_FLOAT_EQ(frames.at(fly + 1).z, -165.25f);
  EXPECT_FLOAT_EQ(frames.at(glide - 1).z, -36);
  EXPECT_FLOAT_EQ(frames.at(glide).z, -27.25f);
  EXPECT_FLOAT_EQ(frames.at(glide + 1).z, -29.25f) << "turned back down";
  EXPECT_EQ(frames.at(glide).helmet, "") << "no longer lifted";
  const int landed = firstIn(frames, "Walk", glide);
  ASSERT_EQ(landed, 763) << "the glide never landed";
  EXPECT_FLOAT_EQ(frames.at(landed).z, -180);
  for (int n = fly; n <= kFrames; ++n) EXPECT_LE(frames.at(n).z, -27.25f) << n;

  // Steps: every tenth frame while the stick is held the hero steps, and
  // its emitter plays the soft step as the ground's variant (snow, the
  // firm ground's wood before and beyond the ice; the trunk's plain ground
  // keeps the soft one), at full volume beside the listener, panned a little under
  // the rail camera. On snow each step presses a print under its foot: on
  // the field, down the board's run and on the platform, none on wood, ice
  // or in the air.
  const struct {
    int frame;
    const char* step;
    int tag;
    float pan;
    int prints;
  } steps[] = {{254, "zib\\stepSnow2.wav", 0x8000, 0, 1},    {264, "zib\\stepSnow1.wav", 0x8000, 0, 2},
               {334, "zib\\stepSnow2.wav", 0x8000, 0, 8},    {374, "zib\\stepWood2.wav", 0x1000, 0, 10},
               {444, "zib\\stepWood1.wav", 0x1000, 0, 10},  {454, "zib\\stepSoft2.wav", 0, 0, 10},
               {504, "zib\\stepSnow1.wav", 0x8000, 0.012f, 11}, {634, "zib\\stepSnow2.wav", 0x8000, -0.002f, 14}};
  for (const auto& st : steps) {
    SCOPED_TRACE(st.frame);
    const SnowFrame& f = frames.at(st.frame);
    EXPECT_EQ(f.step, st.step);
    EXPECT_EQ(f.tag, st.tag);
    EXPECT_FLOAT_EQ(f.volume, 1);
    EXPECT_FLOAT_EQ(f.pan, st.pan);
    EXPECT_EQ(f.prints, st.prints);
    EXPECT_EQ(frames.at(st.frame - 1).prints, st.prints - (st.tag == 0x8000 && st.frame != 334)) << "a print a step";
  }
  // A step's sample lasts 0.1 s: the mix each frame pulls plays it out in
  // three frames, and the emitter drops it in the next frame's update; the
  // following step comes ten frames after it.
  for (const int started : {264, 374, 454}) {
    SCOPED_TRACE(started);
    ASSERT_NE(frames.at(started).step, "");
    for (int n = started + 1; n < started + 3; ++n) EXPECT_EQ(frames.at(n).step, frames.at(started).step) << n;
    for (int n = started + 3; n < started + 10; ++n) EXPECT_EQ(frames.at(n).step, "") << n << ": ended";
  }
  // The stick held in frame 252 moves the hero from frame 253 on.
  EXPECT_EQ(frames.at(252).step, "") << "no step before the stick";
  EXPECT_FLOAT_EQ(frames.at(252).x, 0);
  EXPECT_GT(frames.at(253).x, 0);
  // Where the prints lie: beside the foot's path, 4 over the ground.
  const struct {
    int frame;
    float x, y, z;
  } prints[] = {{254, 10.82f, 174.42f, -66}, {304, 859.67f, -24.68f, -117.93f}, {534, 5144.23f, 382.41f, -176},
                {kRailEnd, 5471.43f, 360.30f, -176}};
  for (const auto& p : prints) {
    SCOPED_TRACE(p.frame);
    EXPECT_FLOAT_EQ(frames.at(p.frame).print[0], p.x);
    EXPECT_FLOAT_EQ(frames.at(p.frame).print[1], p.y);
    EXPECT_FLOAT_EQ(frames.at(p.frame).print[2], p.z);
  }
  EXPECT_EQ(frames.at(kRailEnd).prints, 16);
  // The board's ribbon ends follow the board and stay where it left them.
  EXPECT_FLOAT_EQ(frames.at(304).marks[0], 850.3f);
  EXPECT_FLOAT_EQ(frames.at(304).marks[3], -48.7f);
  EXPECT_FLOAT_EQ(frames.at(kFrames).marks[0], 3076.9f);
  EXPECT_EQ(frames.at(290).marks[0], 0) << "no ends before the board";
  // The runner's trail grows a copy a frame to its five; its read-outs
  // hold 40 and 10 glyphs a line; the clock counts the game's ticks into
  // its second, one a frame from the level's start.
  for (const auto& [n, f] : frames) {
    SCOPED_TRACE(n);
    EXPECT_EQ(f.trail, std::min(n - 4, 5));
    EXPECT_EQ(f.position, 40);
    EXPECT_EQ(f.fields, 10);
    EXPECT_EQ(f.clockTick, (n - 4) % 30);
  }
  // The keeper's flake: its curves take it up 20 ticks into the level,
  // round the perch (-560, 1000, -40) and up to 60 over it, which it
  // reaches 50 ticks later and hovers at until hidden 150 ticks on.
  const int flight = firstIn(frames, "1", 0, &SnowFrame::flying);
  ASSERT_EQ(flight, 24) << "the flake never flew";
  const struct {
    int frame;
    float x, y, z;
  } flakes[] = {{flight, -560, 1000, -40}, {flight + 1, -519.58f, 997.79f, -7.24f}, {43, -551.62f, 1020.81f, 8.11f},
                {flight + 50, -560, 1000, 20}, {223, -560, 1000, 20}};
  for (const auto& p : flakes) {
    SCOPED_TRACE(p.frame);
    EXPECT_FLOAT_EQ(frames.at(p.frame).flakeAt[0], p.x);
    EXPECT_FLOAT_EQ(frames.at(p.frame).flakeAt[1], p.y);
    EXPECT_FLOAT_EQ(frames.at(p.frame).flakeAt[2], p.z);
  }
  EXPECT_FALSE(frames.at(flight - 1).flake);
  EXPECT_FALSE(frames.at(224).flake) << "hidden 200 ticks after it set off";
  // The bell: its ring's track bobs the cup 10 up and back each 60 ticks
  // from the level's first frame, and its sound keys strike high at tick 10
  // and low at tick 40 of every round, each stroke's voice started in the
  // frame its key passes. From the hero's start, 1048 away (twice that
  // against the far radius of 3000), a stroke sounds at a third of full
  // volume; they fade as the hero walks east, and from the board's slope
  // on each is out of range and dropped as it is keyed.
  const struct {
    int frame;
    float z;
  } bob[] = {{5, 20.03f}, {15, 23.05f}, {34, 30}, {64, 20}};
  for (const auto& b : bob) EXPECT_FLOAT_EQ(frames.at(b.frame).bell, b.z) << b.frame;
  std::vector<int> struck;
  for (const auto& [n, f] : frames) {
    if (f.stroke < 0) continue;
    SCOPED_TRACE(n);
    struck.push_back(n);
    const bool high = (n - 15) % 60 == 0;
    EXPECT_EQ(f.stroke, high ? 10 : 40);
    EXPECT_EQ(f.strokeSample, high ? "zib\\bellHigh.wav" : "zib\\bellLow.wav");
    EXPECT_EQ(f.strokeVoice, "on");
  }
  EXPECT_EQ(struck, (std::vector<int>{15, 45, 75, 105, 135, 165, 195, 225, 255, 285})) << "a stroke each 30 ticks";
  EXPECT_FLOAT_EQ(frames.at(15).strokeVolume, 0.323f);
  EXPECT_FLOAT_EQ(frames.at(255).strokeVolume, 0.313f);
  EXPECT_FLOAT_EQ(frames.at(285).strokeVolume, 0.042f);

  // The prints in the last picture: the platform's soles, unlit.
  eRef<eBitmap> soles = shot("prints.tga");
  int sole = 0;
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) sole += (pixel(soles.get(), x, y) & 0xFFFFFF) == (70u | 90u << 8 | 150u << 16);
  EXPECT_GT(sole, 100);
  EXPECT_LT(sole, 170);
  EXPECT_EQ(pixel(soles.get(), 280, 295) & 0xFFFFFF, 70u | 90u << 8 | 150u << 16);

  // The hero's stencil shadow on the platform: a disc round its feet where
  // the ground is half as bright as beside it.
  eRef<eBitmap> platform = shot("shadow.tga");
  ASSERT_EQ(platform->_width, 800);
  const struct {
    int32_t x, y, litX, litY;  // in the shadow, and lit ground beside it
  } shade[] = {{385, 344, 460, 330}, {425, 343, 500, 330}, {405, 348, 405, 380}};
  for (const auto& p : shade) {
    const int dark = brightness(pixel(platform.get(), p.x, p.y)), lit = brightness(pixel(platform.get(), p.litX, p.litY));
    EXPECT_GT(lit, 400) << p.litX << "," << p.litY;
    EXPECT_LT(dark * 10, lit * 6) << p.x << "," << p.y << ": " << dark << " against " << lit;
  }
  // Above the horizon the sky's two blues, unlit.
  EXPECT_EQ(pixel(platform.get(), 84, 150) & 0xFFFFFF, 120u | 170u << 8 | 235u << 16);
  EXPECT_EQ(pixel(platform.get(), 700, 200) & 0xFFFFFF, 110u | 160u << 8 | 225u << 16);

  // The snowboard camera's picture: the hero in the middle, the snow of
  // the slope across the bottom of the view above the writer's band.
  eRef<eBitmap> view = shot("board.tga");
  ASSERT_EQ(view->_width, 800);
  const uint32_t hero = pixel(view.get(), 400, 320);
  EXPECT_GT(channel(hero, 2), channel(hero, 0) + 100) << std::hex << hero;
  int snow = 0;
  for (int32_t x = 0; x < 800; ++x) {
    // The lit snow is brighter than the sky (at most 235 + 170 + 120).
    snow += brightness(pixel(view.get(), x, 470)) > 550;
  }
  EXPECT_GT(snow, 560);

  // The level's first frame: the HUD's counters stand out of sight, no
  // digit of theirs at the screen's left edge (crystals purple, boomerangs
  // light blue, medals and stars yellow).
  EXPECT_EQ(frames.begin()->first, kSnowStart);
  eRef<eBitmap> start = shot("start.tga");
  ASSERT_EQ(start->_width, 800);
  const uint32_t counterColours[] = {191 | 38 << 8 | 255u << 16, 153 | 204 << 8 | 255u << 16, 255 | 255 << 8};
  int digits = 0;
  for (int32_t y = 200; y < 600; ++y)
    for (int32_t x = 0; x < 20; ++x)
      for (uint32_t colour : counterColours) {
        const uint32_t c = pixel(start.get(), x, y);
        int apart = 0;
        for (int k = 0; k < 3; ++k) apart += std::abs(channel(c, k) - channel(colour, k));
        digits += apart < 40;
      }
  EXPECT_EQ(digits, 0) << root << "start.tga";
}

}  // namespace
