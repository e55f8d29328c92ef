// The history's transition events and landing sounds: what a frame's ground,
// ceiling and flags send to the hero's script, in which order, how the
// update re-arms hazards, and the volume and pitch of the fall sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/math/Random.h"
#include "game/hero/History.h"
#include "render/SurfaceInfo.h"
#include "tests/game/support/hero_world.h"

namespace {

// Each helper frame writes the types and then calls notifyEvents, the order a mode ends its frame
// in. The statuses test shows that flag statuses change only once that notification has run.
class HistoryEventsTest : public HeroWorldTest {
 protected:
  // One frame whose movement stand-in writes the ground type (and flags),
  // then ends the frame as a mode does.
  void frameOn(int32_t ground, uint32_t flags = 0) {
    step(1, [&](int32_t) {
      history()->setGroundType(ground);
      history()->setFlags(flags);
      history()->notifyEvents();
    });
  }
  // One frame that only ends with the notification (the types written before it).
  void notifyFrame() {
    step(1, [&](int32_t) { history()->notifyEvents(); });
  }
  // Passes no second argument to the history's status lookup.
  bool status(const char* name) { return history()->status(eString(name), nullptr); }
};

// No landingSoundID is set here, so the default of -1 holds (see the declaration test), and a
// landing plays nothing unless a test adds the ID.
const char* const kSoundLines =
    "  prop sound.landingSound0 = \"land0.wav\"\n"
    "  prop sound.landingSound1 = \"land1.wav\"\n"
    "  prop sound.intoWaterFallingSound = \"splash.wav\"\n";

// Each case first spends a frame on no ground, so that the frame on normal ground counts as a
// landing. Falling at 9 gives volume 0.48, and 35 or faster gives 1. A fall of 0.009 plays
// nothing, while rising at 0.5 still plays at 0.3.
TEST_F(HistoryEventsTest, LandingOnNormalGroundPlaysTheChosenSoundByTheFallSpeed) {
  NamedSamples samples{"land0.wav", "land1.wav", "splash.wav"};
  makeHero(std::string(kSoundLines) + "  prop sound.landingSoundID = 1\n", ePoint3(), true);
  struct Case {
    float vz;
    bool plays;
    float volume;
  } cases[] = {
      {-9, true, 0.48f}, {-35, true, 1}, {-50, true, 1}, {-0.009f, false, 0}, {0.5f, true, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vz);
    frameOn(kNoGround);
    emitter->plays.clear();
    // The seed goes back to 0 so that the pitch is the same in every case. A played sound takes
    // exactly one draw from the shared generator, and a silent landing leaves it at 0.
    g_randomSeed = 0;
    history()->setVelocity(ePoint3(0, 0, c.vz));
    frameOn(0);
    if (!c.plays) {
      EXPECT_TRUE(emitter->plays.empty());
      EXPECT_EQ(0u, g_randomSeed) << "no draw of the shared generator";
      continue;
    }
    ASSERT_EQ(1u, emitter->plays.size());
    EXPECT_EQ("land1.wav", emitter->plays[0].sample);
    EXPECT_NEAR(c.volume, emitter->plays[0].volume, 1e-6f);
    EXPECT_NEAR(0.900118f, emitter->plays[0].pitch, 1e-6f) << "the first draw after seed 0";
    EXPECT_EQ(2531011u, g_randomSeed);
  }
  // Ground that is too steep counts as no ground for the landing; ice lands silently.
  frameOn(kTooSteep);
  emitter->plays.clear();
  history()->setVelocity(ePoint3(0, 0, -9));
  frameOn(0);
  EXPECT_EQ(1u, emitter->plays.size());
  frameOn(kNoGround);
  clearEvents();
  frameOn(1);
  EXPECT_EQ(1u, emitter->plays.size()) << "no sound on ice";
  EXPECT_EQ("ground_ice@" + std::to_string(frame), events());
}

// Only IDs 0 and 1 choose a sample. -1, 2 and 7 play nothing and leave the generator untouched.
TEST_F(HistoryEventsTest, TheLandingSoundIdPicksOneOfTwoSounds) {
  NamedSamples samples{"land0.wav", "land1.wav", "splash.wav"};
  makeHero(kSoundLines, ePoint3(), true);
  struct Case {
    int32_t id;
    const char* sample;  // null: nothing plays, nothing is drawn
  } cases[] = {{-1, nullptr}, {0, "land0.wav"}, {1, "land1.wav"}, {2, nullptr}, {7, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    history()->landingSoundID = c.id;
    frameOn(kNoGround);
    emitter->plays.clear();
    g_randomSeed = 0;
    history()->setVelocity(ePoint3(0, 0, -20));
    frameOn(0);
    EXPECT_EQ(c.sample ? 1u : 0u, emitter->plays.size());
    if (c.sample && !emitter->plays.empty()) {
      EXPECT_EQ(c.sample, emitter->plays[0].sample);
    }
    EXPECT_EQ(c.sample ? 2531011u : 0u, g_randomSeed);
  }
}

// Here makeHero gets no emitter argument. The water-fall event still goes out, but no sound is
// drawn, and the sound names are never read.
TEST_F(HistoryEventsTest, WithoutAnEmitterNothingPlaysAndNothingIsDrawn) {
  NamedSamples samples{"land1.wav", "splash.wav"};
  makeHero(std::string(kSoundLines) + "  prop sound.landingSoundID = 1\n");
  frameOn(kNoGround);
  history()->setVelocity(ePoint3(0, 0, -9));
  frameOn(0, HF_IN_WATER);
  EXPECT_EQ(kSeed, g_randomSeed);
  EXPECT_NE(std::string::npos, events().find("intoWaterFall"));
  EXPECT_TRUE(history()->_landingSounds[1].isEmpty()) << "the sound names are read only for an emitter";
}

// Hurt ground sends its event on every frame it is touched, not only on the change into it.
TEST_F(HistoryEventsTest, HazardsRaiseTheirEventsEveryFrameTheyAreTouched) {
  makeHero();
  frameOn(PP_HURT_GROUND);
  frameOn(PP_HURT_GROUND);
  frameOn(PP_HURT_GROUND);
  EXPECT_EQ("ground_hurtGround@1 ground_hurtGround@2 ground_hurtGround@3", events());
  // The update made the previous kind normal: normal ground after it sends nothing.
  frameOn(0);
  frameOn(0);
  EXPECT_EQ("ground_hurtGround@1 ground_hurtGround@2 ground_hurtGround@3", events());
  // From no ground, normal ground sends its event once.
  frameOn(kNoGround);
  clearEvents();
  frameOn(0);
  frameOn(0);
  EXPECT_EQ("ground_normal@7", events());

  clearEvents();
  // Like hurt ground, the lava flag sends wall_hurtLava on each touched frame, 9 through 11.
  for (int i = 0; i < 3; ++i) frameOn(0, HF_LAVA_TOUCHED);
  EXPECT_EQ("wall_hurtLava@9 wall_hurtLava@10 wall_hurtLava@11", events());
  clearEvents();
  // When several wall flags are set in one frame, they report in this fixed order: kill, lava,
  // hurt object.
  frameOn(0, HF_LAVA_TOUCHED | HF_KILL_OBJECT_TOUCHED | HF_HURT_TOUCHED);
  EXPECT_EQ("wall_killObject@12 wall_hurtLava@12 wall_hurtObject@12", events());
}

// The kill-water type is written outside any step, and then two frames only notify. With water
// skipped it reports as normal ground, once, at frame 2.
TEST_F(HistoryEventsTest, KillingWaterIsNormalGroundWhileWaterIsSkipped) {
  makeHero();
  EXPECT_TRUE(history()->skipWater()) << "the default";
  frameOn(kNoGround);
  clearEvents();
  history()->setGroundType(int32_t(PP_KILL_WATER));
  notifyFrame();
  notifyFrame();
  EXPECT_EQ("ground_normal@2", events());
  EXPECT_TRUE(status("ground_normal"));
}

// Unskipped, the same kill-water ground reports its own event, once, and its own status.
TEST_F(HistoryEventsTest, KillingWaterIsReportedOnceWhenWaterIsNotSkipped) {
  makeHero("  prop history.skipWater = false\n");
  EXPECT_FALSE(history()->skipWater());
  frameOn(kNoGround);
  clearEvents();
  history()->setGroundType(int32_t(PP_KILL_WATER));
  notifyFrame();
  notifyFrame();
  EXPECT_EQ("ground_killWater@2", events());
  EXPECT_TRUE(status("ground_killWater"));
}

// Within a frame, ground events come first, then ceiling, then flags. Flag events go out only when
// a flag changes: frame three repeats frame two's flags and sends only its ceiling change.
// Dropping the giraffe flag sends outofGiraffeWater and dropping the water flag sends
// outofWaterFall, while dropping the precipice flag or setting the edge flag sends nothing.
TEST_F(HistoryEventsTest, GroundCeilingAndFlagEventsComeInTheirFixedOrder) {
  NamedSamples samples{"land0.wav", "land1.wav", "splash.wav"};
  makeHero(kSoundLines, ePoint3(), true);
  // Set once, this fall speed holds for every frame. Normal ground after no ground is a landing,
  // but with no landing ID set it is silent.
  history()->setVelocity(ePoint3(0, 0, -5));
  // Each frame: ground, ceiling and flags written by the stand-in; the events.
  struct Frame {
    int32_t ground, ceiling;
    uint32_t flags;
    const char* events;
  } frames[] = {
      {kNoGround, kNoGround, 0, "ground_noGround"},
      {int32_t(PP_DESTROYABLE), int32_t(PP_DESTROYABLE), HF_UNDER_GIRAFFE_WATER | HF_PRECIPICE_FALL,
       "ground_normal ceil_destroyable intoGiraffeWaterFall intoPrecipiceFall"},
      {0, 0x2000000D, HF_UNDER_GIRAFFE_WATER | HF_PRECIPICE_FALL, "ceil_hurtLava"},
      {0, kNoGround, HF_UNDER_KILL_WATER | HF_IN_WATER | HF_EDGE,
       "ceil_noGround outofGiraffeWater intoKillingWaterFall intoWaterFall"},
      {0x4000000C, kNoGround, HF_UNDER_KILL_WATER | HF_IN_WATER, "ground_swampSlow"},
      {0xB, 2, 0, "ground_iceJump ceil_climb outofWaterFall"},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.events);
    clearEvents();
    step(1, [&](int32_t) {
      history()->setGroundType(f.ground);
      history()->setCeilingType(f.ceiling);
      history()->setFlags(f.flags);
      history()->notifyEvents();
    });
    std::string names;
    for (const RecordingHero::Event& e : hero->events) names += (names.empty() ? "" : " ") + e.name;
    EXPECT_EQ(f.events, names);
  }
  // The single play is the splash from the frame that set the in-water flag.
  ASSERT_EQ(1u, emitter->plays.size()) << "the splash, and no landing sound without an ID";
  EXPECT_EQ("splash.wav", emitter->plays[0].sample);
}

// Ground and ceiling statuses read the types as they are reported: destroyable ground passes as
// ground_normal, while the ceiling keeps ceil_destroyable. A flag status stays false inside the
// frame until notifyEvents runs.
TEST_F(HistoryEventsTest, StatusesReadTheTypesAndTheLastCompletedFramesFlags) {
  makeHero();
  step(1, [&](int32_t) {
    history()->setGroundType(int32_t(PP_DESTROYABLE));
    history()->setCeilingType(int32_t(PP_DESTROYABLE));
    history()->setFlags(HF_UNDER_KILL_WATER | HF_EDGE);
    EXPECT_FALSE(status("isUnderKillWater")) << "not before the frame is notified";
    history()->notifyEvents();
  });
  const struct {
    const char* name;
    bool holds;
  } cases[] = {
      {"ground_normal", true},     {"ground_destroyable", false}, {"ceil_destroyable", true},
      {"ceil_normal", false},      {"ceil_noGround", false},      {"ground_noGround", false},
      {"isUnderKillWater", true},  {"edge", true},                {"isUnderGiraffeWater", false},
      {"isLinked", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.holds, status(c.name)) << c.name;
  // Changing the ceiling type alone, without a notified frame, already moves its status.
  history()->setCeilingType(kNoGround);
  EXPECT_TRUE(status("ceil_noGround"));
}

// Collects a class's declarations as "kind:name" lines.
class DeclarationList : public eEnumMsg {
 public:
  void enumName(const char* name) override { add("name", name); }
  void enumStatus(const char* name, const eTypeInfo*) override { add("status", name); }
  void enumMessage(const char* name, const eTypeInfo*) override { add("message", name); }
  void enumEvent(const char* name, const eTypeInfo*) override { add("event", name); }
  void enumStringProperty(const char* name, const eTypeInfo*, bool) override { add("string", name); }
  void enumBoolField(const char* name, eBoolField, bool v) override { add("bool", name, v); }
  void enumFloatField(const char* name, eFloatField, float v) override { add("float", name, v); }
  void enumIntField(const char* name, eIntField, int32_t v) override { add("int", name, float(v)); }
  void enumStringField(const char* name, eStringField, const char* v) override {
    add("text", std::string(name) + "=" + v);
  }
  // NAN means no value. Numbers are printed with %g, so 110 gives "=110", true gives "=1" and an
  // int of -1 gives "=-1". Every entry ends with a space, which the expected text copies.
  void add(const char* kind, const std::string& name, float v = NAN) {
    text += std::string(kind) + ":" + name;
    if (!std::isnan(v)) {
      char number[32];
      std::snprintf(number, sizeof number, "=%g", v);
      text += number;
    }
    text += " ";
  }
  std::string text;
};

TEST(HistoryDeclarationTest, TheScriptInterfaceIsDeclaredInItsOrder) {
  DeclarationList list;
  // The dispatcher runs with no object and only lists the class's declarations into the collector,
  // in the order it declares them.
  eHistory::typeInfo.dispatcher(nullptr, &list);
  const std::string suffixes[] = {"normal",    "ice",       "climb",       "ear",          "swampFloor", "swampWall",
                                  "hurtGround", "hurtObject", "swampRamp", "killWater",    "giraffeWater", "iceJump",
                                  "swampSlow", "hurtLava",  "killObject", "destroyable", "noGround"};
  std::string expected = "name:env ";
  // All the events come first and then all the statuses. Each run lists the ground kinds and then
  // the ceiling kinds, with the flag statuses and events after them.
  for (const char* kind : {"event", "status"}) {
    for (const std::string& s : suffixes) expected += std::string(kind) + ":ground_" + s + " ";
    for (int i = 0; i < 16; ++i) expected += std::string(kind) + ":ceil_" + suffixes[i] + " ";
  }
  expected +=
      "status:isUnderKillWater status:isUnderGiraffeWater status:edge status:isLinked "
      "event:intoGiraffeWaterFall event:outofGiraffeWater event:intoKillingWaterFall event:intoWaterFall "
      "event:outofWaterFall event:intoPrecipiceFall event:wall_hurtLava event:wall_hurtObject event:wall_killObject "
      "event:forceStandbyState message:disablePuttingOnTracePoint "
      "name:sound string:sound.landingSound0 string:sound.landingSound1 string:sound.intoWaterFallingSound "
      "int:landingSoundID=-1 "
      "name:history text:waterPointName= float:detectWaterStart=0 float:detectWaterEnd=110 float:ceilingHeight=70 "
      "float:heroHeight=115 float:maxSlopeTime=30 bool:skipWater=1 bool:skipHurtObject=0 "
      "bool:putOnTracePointEnabled=1 "
      "name:shape float:lowerConeH=25 float:cyliderH=55 float:upperConeH=20 float:traceH=15 float:shapeR=30 ";
  EXPECT_EQ(expected, list.text);
}

}  // namespace
