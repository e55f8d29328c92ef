#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "app/LookAtMeZib.h"
#include "app/PadGadget.h"
#include "app/PadRot.h"
#include "app/Profiler.h"
#include "app/padLookAtCtrl.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Geometry.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "scene/Transform.h"
#include "tests/jix/script_fixtures.h"
#include "tests/scene/scene_support.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"

namespace {

// Yaw about z and pitch about x of a head turned by pitch x yaw, in
// 65536ths of a turn.
struct Turn {
  double yaw, pitch;
};
Turn turnOf(eQuat q) {
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  const double units = 32768 / M_PI;
  return {2 * std::atan2(q.z, q.w) * units, 2 * std::atan2(q.x, q.w) * units};
}

eNode* theHero = nullptr;
eNode* currentHero() { return theHero; }

// The hero "hero" with a head bone "Dummy01" at its origin, facing -y; its
// script's root state declares a pad gadget (slot 0) and the head gadget
// "head" (slot 1), which turns the head about z ("axis" 2) and pitches it
// about x ("secondAxis" 0). A friend actor offers itself through its
// eLookAtMeZib "zib". The application's hero is the hero.
class PadLookTest : public SceneTest {
 protected:
  void SetUp() override {
    hero->_script = script;
    declare(script, hero, 0, pad, "pad");
    declare(script, hero, 1, look, "head");
    prop(script, "head", "axis", "2");
    look->secondAxis = 0;
    look->_enabled = true;
    friendActor->_script = friendScript;
    declare(friendScript, friendActor, 0, zib, "zib");
    theHero = hero;
    theGameFlowHooks.getHero = currentHero;
  }
  void TearDown() override {
    theGameFlowHooks.getHero = nullptr;
    theHero = nullptr;
    SceneTest::TearDown();
  }
  void beginAll() {
    pad->begin(hero, script);
    look->begin(hero, script);
    friendActor->begin();
  }
  void placeFriend(const ePoint3& p) { friendActor->_world.position = p; }
  int32_t offer(const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return zib->handleMessage(m);
  }
  void step(int32_t frames = 1) {
    for (int32_t i = 0; i < frames; ++i) look->update(player);
  }
  Turn headTurn() const { return turnOf(look->getController()->_target); }

  eRef<Actor> hero = new Actor(eString("hero"), nullptr);
  eTransform* head = new eTransform(eString("Dummy01"), hero);
  eRef<Namespace> script = new Namespace(eString("heroScript"));
  eRef<ePadGadget> pad = new ePadGadget;
  eRef<ePadLookAtCtrl> look = new ePadLookAtCtrl;
  eRef<Actor> friendActor = new Actor(eString("friend"), nullptr);
  eRef<Namespace> friendScript = new Namespace(eString("friendScript"));
  eRef<eLookAtMeZib> zib = new eLookAtMeZib;
  eAnimate player;  // one frame a step
};

TEST_F(PadLookTest, OfferedTargetsTurnTheHeadWithinView) {
  const double k70 = 12743, k45 = 8192;
  struct Case {
    const char* what;
    ePoint3 target;
    eQuat body;  // the hero's world rotation
    Turn asked, forced;  // after "lookAtMePlease", after "lookAtMe"
  } cases[] = {
      {"straight behind", {0, 1000, 0}, eQuat::identity(), {0, 0}, {k70, 0}},
      // Out of view sideways: the asked look keeps the pitch straight as well.
      {"behind, above", {0, 1000, 1000}, eQuat::identity(), {0, 0}, {k70, -k45}},
      {"ahead, 45 degrees aside", {-1000, -1000, 0}, eQuat::identity(), {k45, 0}, {k45, 0}},
      {"ahead, above", {0, -1000, 1000}, eQuat::identity(), {0, -k45}, {0, -k45}},
      {"nearly overhead", {0, -100, 1000}, eQuat::identity(), {0, 0}, {0, -k70}},
      {"ahead, below", {0, -1000, -1000}, eQuat::identity(), {0, k45}, {0, k45}},
      {"nearly underfoot", {0, -100, -1000}, eQuat::identity(), {0, 0}, {0, k70}},
      // Turned and turned back, rounding leaves w a step past 1.
      {"ahead of a body back from a turn", {0, -1000, 1000}, {0, 0, 0.0001f, std::nextafter(1.0f, 2.0f)}, {0, -k45},
       {0, -k45}},
      {"ahead of a body turned left", {-1000, 0, 0}, {0, 0, float(M_SQRT1_2), float(M_SQRT1_2)}, {0, 0}, {0, 0}},
      {"ahead of a body turned right", {1000, 0, 0}, {0, 0, -float(M_SQRT1_2), float(M_SQRT1_2)}, {0, 0}, {0, 0}},
  };
  beginAll();
  for (const Case& c : cases) {
    hero->_world.rotation = c.body;
    placeFriend(c.target);
    for (const bool forced : {false, true}) {
      const char* message = forced ? "lookAtMe" : "lookAtMePlease";
      EXPECT_EQ(offer(message), 1);
      ASSERT_EQ(look->_lookTarget.get(), zib.get());
      EXPECT_EQ(look->_forced, forced);
      step();
      const Turn expected = forced ? c.forced : c.asked;
      // The body's yaw is read with an even angle, truncated.
      EXPECT_NEAR(headTurn().yaw, expected.yaw, 3) << c.what << ", " << message;
      EXPECT_NEAR(headTurn().pitch, expected.pitch, 3) << c.what << ", " << message;
      EXPECT_FLOAT_EQ(look->getController()->_blend, 0.1f);
    }
  }
}

TEST_F(PadLookTest, ALookLastsItsTimeOutThenPausesBeforeTheNext) {
  look->frequency = 1;  // every chance taken
  look->lookAtTimeOut = 5;
  look->notLookTimeOut = 3;
  beginAll();
  placeFriend({-1000, -1000, 0});
  offer("lookAtMePlease");
  std::string looking;
  for (int32_t i = 0; i < 14; ++i) {
    step();
    looking += look->_looking ? 'L' : '.';
  }
  // Four looking updates, the fifth ends the look; the next starts once the
  // pause is longer than three frames.
  EXPECT_EQ(looking, "LLLL....LLLLL.");
  EXPECT_FALSE(look->_forced);

  // A forced look has no time-out.
  offer("lookAtMe");
  step(20);
  EXPECT_TRUE(look->_looking);
  EXPECT_NEAR(headTurn().yaw, 8192, 2);

  offer("stopLooking");
  EXPECT_EQ(look->_lookTarget.get(), nullptr);
  EXPECT_FALSE(look->_looking);
  EXPECT_FALSE(look->_forced);
}

TEST_F(PadLookTest, OffersOfTheWrongKindAreIgnored) {
  beginAll();
  eRef<eMsg> bare = new eMsg(eString("lookAtMe"));
  EXPECT_EQ(look->handleMessage(bare), 1);
  eRef<eRefMsg> other = new eRefMsg(eString("lookAtMe"), new eFloat);
  EXPECT_EQ(look->handleMessage(other), 1);
  EXPECT_EQ(look->_lookTarget.get(), nullptr);
  EXPECT_FALSE(look->_looking);
  eRef<eMsg> unknown = new eMsg(eString("lookAway"));
  EXPECT_EQ(look->handleMessage(unknown), -1);
}

TEST_F(PadLookTest, ADisabledHeadDropsTargetsFartherThan5000) {
  const struct Case {
    float distance;
    bool held;
  } cases[] = {{4999, true}, {5001, false}};
  beginAll();
  look->_enabled = false;
  for (const Case& c : cases) {
    placeFriend({0, c.distance, 0});
    offer("lookAtMe");
    step();
    EXPECT_EQ(look->_lookTarget.get(), c.held ? zib.get() : nullptr) << c.distance;
    EXPECT_EQ(look->_forced, c.held) << c.distance;
    EXPECT_FALSE(look->_looking);
  }
}

TEST_F(PadLookTest, ATargetWhoseActorEndedIsDropped) {
  beginAll();
  placeFriend({0, -1000, 0});
  offer("lookAtMe");
  friendActor = nullptr;  // the actor ends its gadgets as it dies
  step();
  EXPECT_EQ(look->_lookTarget.get(), nullptr);
  EXPECT_FALSE(look->_forced);
}

TEST_F(PadLookTest, AGlanceEasesOutHoldsAndEasesBackInThirds) {
  SeedScope seed(18);
  look->rndFrequency = 1;  // a glance at the first chance
  look->rndNotLookTimeOut = 0;
  beginAll();
  step();
  ASSERT_TRUE(look->_rndLooking);
  // The seed's draws: yaw (0.0699 - 0.5) x 140 degrees, pitch (0.2 - 0.7306) x 60 degrees.
  EXPECT_EQ(look->_rndYaw, -10960);
  EXPECT_EQ(look->_rndPitch, -5795);
  std::vector<double> yaw;
  for (int32_t frame = 1; frame < 30; ++frame) {
    step();
    ASSERT_TRUE(look->_rndLooking) << frame;
    yaw.push_back(headTurn().yaw);
    EXPECT_NEAR(headTurn().pitch * look->_rndYaw, yaw.back() * look->_rndPitch, 2 * 10960) << frame;
  }
  EXPECT_FLOAT_EQ(look->getController()->_blend, 1);
  // Frames 1-9 ease out to 98% of the goal, which holds to frame 21 (the
  // way back starts where the way out ended), frames 22-29 ease back;
  // halfway at frames 5 and 25.
  for (int32_t f = 1; f < 9; ++f) EXPECT_LT(yaw[f], yaw[f - 1]) << f + 1;
  EXPECT_NEAR(yaw[4], -10960 / 2, 2);
  EXPECT_LT(yaw[8], -0.97 * 10960);
  for (int32_t f = 9; f < 21; ++f) EXPECT_EQ(yaw[f], yaw[8]) << f + 1;
  for (int32_t f = 21; f < 29; ++f) EXPECT_GT(yaw[f], yaw[f - 1]) << f + 1;
  EXPECT_NEAR(yaw[24], -10960 / 2, 2);
  EXPECT_GT(yaw[28], -0.03 * 10960);
  step();
  EXPECT_FALSE(look->_rndLooking);
}

// A player running backwards counts time down: a glance under way runs back
// and ends once its time falls below 0, with no angle out of range on the
// way, and no other starts.
TEST_F(PadLookTest, AGlanceEndsWhenThePlayerRunsBackwards) {
  SeedScope seed(18);
  look->rndFrequency = 1;
  look->rndNotLookTimeOut = 0;
  beginAll();
  step(5);
  ASSERT_TRUE(look->_rndLooking);
  const double out = headTurn().yaw;
  player._lastStep = -3;
  step();
  ASSERT_TRUE(look->_rndLooking) << "back at time 1";
  EXPECT_GT(headTurn().yaw, out);
  step();
  EXPECT_FALSE(look->_rndLooking) << "at time -2";
  const double held = headTurn().yaw;
  step(40);
  EXPECT_FALSE(look->_rndLooking);
  EXPECT_EQ(headTurn().yaw, held) << "the head stays where the glance left it";
}

TEST_F(PadLookTest, BetweenLooksTheHeadFollowsThePadsHeading) {
  look->usePadGadget = true;
  look->rndFrequency = 0;  // no glances
  beginAll();
  ASSERT_EQ(look->_pad, pad.get());
  const struct Case {
    float stickLength;
    int16_t headingDelta;
    double yaw;
  } cases[] = {
      {1, 4000, 4000},
      {1, 30000, 16384},   // held to a quarter turn
      {1, -30000, -16384},
      {0.05f, 4000, 0},    // the stick rests in its dead zone
  };
  for (const Case& c : cases) {
    pad->_stickLength = c.stickLength;
    pad->_headingDelta = c.headingDelta;
    step();
    EXPECT_NEAR(headTurn().yaw, c.yaw, 2) << c.headingDelta;
  }
  // A look at a target takes over from the pad.
  placeFriend({0, -1000, 1000});
  offer("lookAtMePlease");
  step();
  EXPECT_NEAR(headTurn().yaw, 0, 2);
  EXPECT_NEAR(headTurn().pitch, -8192, 2);
}

TEST_F(PadLookTest, RestartForgetsTheTarget) {
  beginAll();
  offer("lookAtMe");
  look->restart();
  EXPECT_EQ(look->_lookTarget.get(), nullptr);
  EXPECT_FALSE(look->_looking);
  EXPECT_FALSE(look->_forced);
  EXPECT_EQ(look->getController()->_target, eQuat::identity());
}

TEST_F(PadLookTest, TheOfferedPointIsTheBonePlusItsTurnedOffset) {
  eTransform* eye = new eTransform(eString("Eye"), friendActor);
  eye->_world.position = {10, 20, 30};
  eye->_world.rotation = {0, 0, float(M_SQRT1_2), float(M_SQRT1_2)};  // a quarter turn about z
  zib->boneName = eString("Eye");
  zib->x = 1;
  beginAll();
  EXPECT_EQ(zib->getNode(), eye);
  const ePoint3 p = zib->getLookPoint();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 19, 1e-5);  // (1, 0, 0) turned to (0, -1, 0)
  EXPECT_NEAR(p.z, 30, 1e-5);

  // Without a hero the offer goes nowhere and is still answered.
  theGameFlowHooks.getHero = nullptr;
  EXPECT_EQ(offer("lookAtMe"), 1);
  EXPECT_EQ(look->_lookTarget.get(), nullptr);
  eRef<eMsg> unknown = new eMsg(eString("lookAway"));
  EXPECT_EQ(zib->handleMessage(unknown), -1);
}

// Each declaration as a line: name=default, or "msg name".
struct Declared : eEnumMsg {
  void enumMessage(const char* name, const eTypeInfo*) override { names.push_back(std::string("msg ") + name); }
  void enumBoolField(const char* name, eBoolField, bool v) override { add(name, v); }
  void enumFloatField(const char* name, eFloatField, float v) override { add(name, v); }
  void enumIntField(const char* name, eIntField, int32_t v) override { add(name, v); }
  void enumStringField(const char* name, eStringField, const char* v) override { add(name, v); }
  void enumStringProperty(const char* name, const eTypeInfo*, bool) override { names.push_back(name); }
  template <class T>
  void add(const char* name, const T& value) {
    std::ostringstream os;
    os << name << "=" << value;
    names.push_back(os.str());
  }
  std::vector<std::string> names;
};

TEST_F(PadLookTest, ScriptInterfacesInDeclarationOrder) {
  const std::vector<std::string> lookAt = {"enabled=0", "isPostRotated", "axis", "maxAngle", "boneName",
                                           "interpolationFactor=0.2", "applyInWorld=0"};
  const struct Case {
    const eTypeInfo* type;
    std::vector<std::string> own;
    bool derivedFromLookAt;
  } cases[] = {
      {&ePadLookAtCtrl::typeInfo,
       {"usePadGadget=0", "lookAtTimeOut=30", "notLookTimeOut=30", "frequency=0.03", "rndLookTime=30",
        "rndNotLookTimeOut=30", "rndFrequency=0.5", "secondAxis=1"},
       true},
      {&eLookAtMeZib::typeInfo,
       {"boneName=", "msg lookAtMePlease", "msg lookAtMe", "msg stopLooking", "x=0", "y=0", "z=0"},
       false},
      {&ePadRot::typeInfo,
       {"minYaw=-45", "maxYaw=45", "minPitch=-15", "maxPitch=15", "secondAxis=0", "yawStep=10", "pitchStep=10",
        "allowPadManipulation=0", "showSight=0", "msg setAnglesToZero", "msg showSight", "msg hideSight",
        "msg enableSpeed", "msg disableSpeed"},
       true},
  };
  for (const Case& c : cases) {
    Declared declared;
    EXPECT_EQ(c.type->dispatcher(nullptr, &declared), -1);
    std::vector<std::string> expected = c.own;
    if (c.derivedFromLookAt) expected.insert(expected.end(), lookAt.begin(), lookAt.end());
    EXPECT_EQ(declared.names, expected) << c.type->name;
  }
}

TEST_F(PadLookTest, MisconfiguredGadgetsDie) {
  look->usePadGadget = true;
  script->_gadgets.remove(0);  // no pad gadget declared
  EXPECT_DEATH(look->begin(hero, script),
               "no ePagGadget found in actor 'hero'\\. Referenced from eLookAtCtrl\\.");
  eRef<ePadRot> rot = new ePadRot;
  rot->setName(eString("aim"));
  EXPECT_DEATH(rot->begin(hero, script), " ePadGadget is nedeed\\.\n\nactor:  hero\n");
  zib->boneName = eString("Nose");
  EXPECT_DEATH(zib->begin(friendActor, friendScript), "no bone named : 'Nose'\n\nactor:  friend\n");

  zib->boneName = eString();
  look->usePadGadget = false;
  look->begin(hero, script);
  look->secondAxis = 3;
  placeFriend({0, -1000, 0});
  zib->begin(friendActor, friendScript);
  offer("lookAtMe");
  EXPECT_DEATH(step(), "secondAxis 3 is none of 0 \\(x\\), 1 \\(y\\), 2 \\(z\\)\n\nactor:  hero\n");
}

// An aiming gadget "aim" (slot 2) on the hero's head, yaw about z and
// pitch about x, moved by the pad.
class PadRotTest : public PadLookTest {
 protected:
  void SetUp() override {
    PadLookTest::SetUp();
    declare(script, hero, 2, rot, "aim");
    prop(script, "aim", "axis", "2");
    rot->_enabled = true;
    rot->allowPadManipulation = true;
  }
  void beginRot() {
    pad->begin(hero, script);
    rot->begin(hero, script);
  }
  int32_t send(const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return rot->handleMessage(m);
  }
  void aim(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) rot->update(player);
  }
  Turn aimTurn() const { return turnOf(rot->getController()->_target); }

  eRef<ePadRot> rot = new ePadRot;
};

TEST_F(PadRotTest, TheStickTurnsTheAimWithinItsLimits) {
  beginRot();
  pad->_stick = {1, 0, 0};  // full right
  aim(1);
  EXPECT_FLOAT_EQ(rot->_yaw, 10);
  aim(29);
  EXPECT_FLOAT_EQ(rot->_yaw, 45);
  EXPECT_NEAR(aimTurn().yaw, 8192, 2);
  EXPECT_EQ(send("setAnglesToZero"), 1);
  EXPECT_EQ(rot->_yaw, 0);
  EXPECT_EQ(send("enableSpeed"), 1);
  aim(1);
  EXPECT_FLOAT_EQ(rot->_yaw, 20);
  EXPECT_EQ(send("disableSpeed"), 1);
  aim(1);
  EXPECT_FLOAT_EQ(rot->_yaw, 30);

  // Pushed forward (y back is negative) the aim rises; pulled back it sinks.
  pad->_stick = {0, -1, 0};
  aim(1);
  EXPECT_FLOAT_EQ(rot->_pitch, 10);
  aim(5);
  EXPECT_FLOAT_EQ(rot->_pitch, 15);
  EXPECT_NEAR(aimTurn().pitch, 15 * 182.044, 2);
  pad->_stick = {-1, 1, 0};
  aim(10);
  EXPECT_FLOAT_EQ(rot->_yaw, -45);
  EXPECT_FLOAT_EQ(rot->_pitch, -15);

  // Disabled, nothing moves; without pad manipulation the angles stay.
  rot->_enabled = false;
  pad->_stick = {1, 0, 0};
  aim(3);
  EXPECT_FLOAT_EQ(rot->_yaw, -45);
  rot->_enabled = true;
  rot->allowPadManipulation = false;
  aim(3);
  EXPECT_FLOAT_EQ(rot->_yaw, -45);
  EXPECT_EQ(send("setAnglesToZero"), 1);
  aim(1);
  EXPECT_NEAR(aimTurn().yaw, 0, 2);
  eRef<eMsg> unknown = new eMsg(eString("aimAway"));
  EXPECT_EQ(rot->handleMessage(unknown), -1);
}

TEST_F(PadRotTest, TheProfilerPlotsTheAnglesUnderItsDebugMode) {
  const struct Case {
    uint8_t presses;  // of the debug key '\'
    bool plotted;
  } cases[] = {{2, true}, {15, true}, {3, false}};
  beginRot();
  pad->_stick = {1, -1, 0};
  for (const Case& c : cases) {
    resetProfiler();
    DebugKeyScope key('\\', c.presses);
    aim(1);
    EXPECT_EQ(profilerProbes[4], c.plotted ? rot->_yaw : 0) << int(c.presses);
    EXPECT_EQ(profilerProbes[1], c.plotted ? rot->_pitch : 0) << int(c.presses);
    EXPECT_STREQ(profilerSeries[4].name ? profilerSeries[4].name : "", c.plotted ? "_yaw" : "");
    EXPECT_STREQ(profilerSeries[1].name ? profilerSeries[1].name : "", c.plotted ? "_pitch" : "");
  }
  resetProfiler();
}

// The 2D overlay as the tests draw it: its subtree in a 640 x 480 view.
class Overlay2D : public eGroup {
 public:
  using eGroup::eGroup;
  void innerDraw(eDrawContext& context) override {
    context.beginOrtho2D(0, 640, 0, 480);
    eGroup::innerDraw(context);
    context.endOrtho2D();
  }
};

eGroup* theOverlay = nullptr;
eGroup* testOverlay(eScene*) { return theOverlay; }

// A scene whose 2D overlay group the presentation hook gives, and a green
// 4 x 4 crosshair bitmap in the media folder, drawn in a 640 x 480 window.
class PadSightTest : public PadRotTest {
 protected:
  void SetUp() override {
    PadRotTest::SetUp();
    ASSERT_TRUE(folders.enter("padsight"));
    std::filesystem::create_directories(folders.root() + "menu/interfejs3");
    eRef<eBitmap> green = new eBitmap(4, 4, eBitmap::RGBA8);
    green->clear(0xFF00FF00u);
    tgaSave((folders.root() + "menu/interfejs3/celownik.tga").c_str(), green);
    theOverlay = overlay;
    thePresentationHooks.findFirstOrtho2D = testOverlay;
    glwin::begin(640, 480);
    context = new eDrawContext;  // building the crosshair uploads its texture
  }
  void TearDown() override {
    thePresentationHooks.findFirstOrtho2D = nullptr;
    theOverlay = nullptr;
    Cache::clear();
    folders.leave();
    context = nullptr;
    PadRotTest::TearDown();
  }
  // The overlay's blended pass on a cleared window, read back at (x, y).
  uint32_t drawnAt(int x, int y) {
    context = nullptr;
    glwin::begin(640, 480);
    context = new eDrawContext;
    context->_passMask = NF_PASS2 | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_INSIDE;
    overlay->innerDraw(*context);
    return glwin::pixel(x, y);
  }
  bool sightShown() const { return rot->_sight && (rot->_sight->_flags & NF_VISIBLE); }

  SearchFolders folders;
  eRef<eDrawContext> context;
  eRef<eScene> scene = new eScene;
  Overlay2D* overlay = new Overlay2D(eString("overlay"), scene);
};

TEST_F(PadSightTest, TheCrosshairIsBuiltHiddenAtTheOverlaysCentre) {
  beginRot();
  eNode* sight = rot->_sight;
  ASSERT_NE(sight, nullptr);
  EXPECT_EQ(sight->_name, eString("ortho sight root"));
  EXPECT_EQ(sight->_parent, overlay);
  EXPECT_EQ(overlay->childAt(overlay->childCount() - 1), sight);
  EXPECT_EQ(static_cast<eTransform*>(sight)->getLocal().position, ePoint3(320, 240, 0));
  eGeometry* mark = eKindCast<eGeometry>(static_cast<eGroup*>(sight)->findChild(eString("celownik")));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->getALBox(), nullptr);
  const eMaterial* material = mark->getMaterial();
  EXPECT_TRUE(material->_flags & eMaterial::TWO_SIDED);
  EXPECT_EQ(material->getTransparencyMode(), eMaterial::TM_BLEND);
  EXPECT_EQ(material->_state->_emissive, ePoint4(1, 1, 1, 1));
  EXPECT_FALSE(sightShown());

  EXPECT_EQ(drawnAt(320, 240), 0u);
  EXPECT_EQ(send("showSight"), 1);
  EXPECT_TRUE(sightShown());
  EXPECT_EQ(drawnAt(320, 240), 0x00FF00u);
  EXPECT_EQ(drawnAt(320 - 31, 240 + 31), 0x00FF00u);
  EXPECT_EQ(drawnAt(320 + 40, 240), 0u);
  EXPECT_EQ(send("hideSight"), 1);
  EXPECT_EQ(drawnAt(320, 240), 0u);

  // A level restart hides it again.
  send("showSight");
  rot->restart();
  EXPECT_FALSE(sightShown());
  rot->end(hero, script);
}

TEST_F(PadSightTest, AimingGadgetsShareOneCrosshairUntilTheLastEnds) {
  eRef<ePadRot> second = new ePadRot;
  declare(script, hero, 3, second, "aim2");
  beginRot();
  second->begin(hero, script);
  eRef<eNode> sight = rot->_sight;
  EXPECT_EQ(second->_sight.get(), sight.get());
  EXPECT_EQ(overlay->childCount(), 1);

  rot->end(hero, script);
  EXPECT_EQ(sight->_parent, overlay);
  eRef<eMsg> show = new eMsg(eString("showSight"));
  second->handleMessage(show);
  EXPECT_EQ(drawnAt(320, 240), 0x00FF00u);

  second->end(hero, script);
  EXPECT_EQ(sight->_parent, nullptr);
  EXPECT_EQ(overlay->childCount(), 0);
}

TEST_F(PadSightTest, WithoutAnOverlayThereIsNoCrosshair) {
  thePresentationHooks.findFirstOrtho2D = nullptr;
  std::filesystem::remove(folders.root() + "menu/interfejs3/celownik.tga");  // never read
  beginRot();
  EXPECT_EQ(rot->_sight.get(), nullptr);
  EXPECT_EQ(send("showSight"), 1);
  rot->restart();
  rot->end(hero, script);
  EXPECT_EQ(overlay->childCount(), 0);
}

}  // namespace
