// The level-setup gadgets: a scripted hero start the game's start search
// takes, the island's camera zone widened and wired to the hero's camera
// height, and the mill's corner the hero is pushed out of.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "app/WindowServices.h"
#include "collision/Zone.h"
#include "core/lang/Msg.h"
#include "core/lang/TypeInfo.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/MathText.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "game/gadgets/LevelSetup.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "jix/ScriptWarnings.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/GameApplication.h"

namespace {

// The game application with a hero, whose scene the gadgets' actors join.
class PlayerStartTest : public ::testing::Test {
 protected:
  // The window seam is opened and a handle set before the application is made. The camera hooks
  // are saved and cleared, so the application starts without any. The hero is a pivot at index 0
  // of the application's scene and is made the game's hero.
  void SetUp() override {
    glwin::begin();
    setWindowHandle(eWindowHandle(0x400001));
    savedCameraHooks = theCameraHooks;
    theCameraHooks = eCameraHooks();
    app = new eGameApplication;
    hero = new ePivot(eString("$hero"), nullptr);
    app->_scene->attachChild(hero, 0);
    app->setHero(hero);
  }
  // SetUp is undone in reverse order. The level is ended if the test did not end it, the
  // application is deleted, the hooks and window handle are restored, and the scene that was
  // current before the test is made current again.
  void TearDown() override {
    if (level) level->end();
    delete app;
    theCameraHooks = savedCameraHooks;
    setWindowHandle(eWindowHandle::none);
    eScene::setCurrent(previous);
  }
  // The gadget is named zib01; props are whole lines, each ending in a newline. The actor is begun
  // but not reset, and is kept in level for TearDown to end.
  Actor* makeLevel(const std::string& props) {
    level = new Actor(eString("level"), app->_scene);
    const std::string script = "?actor Level {\n  gadget ePlayerStart zib01\n" + props + "  default state Idle { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    level->bindScript(eKindCast<Namespace>(compiled.get()));
    level->begin();
    return level;
  }

  // Read when the fixture is constructed, before SetUp makes the application.
  eScene* previous = eScene::getCurrent();
  eCameraHooks savedCameraHooks;
  eGameApplication* app = nullptr;
  ePivot* hero = nullptr;
  Actor* level = nullptr;
};

// Formatted through the point's own stream operator, so the expected text has the same number
// format as the console line.
std::string pointText(const ePoint3& p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

// A yaw of 90 degrees becomes 16384 binary units, at 65536 to a turn. putHeroAtHeroProxy finds the
// HERO proxy, prints where it is, and copies its position and rotation into the hero's initial
// transform. Once the level ends, the proxy is detached and the search finds nothing.
TEST_F(PlayerStartTest, AQuarterTurnedHeroProxyThatTheStartSearchTakes) {
  StreamCapture out(std::cout);
  makeLevel(
      "  prop zib01.pos.x = 100\n  prop zib01.pos.y = -50\n  prop zib01.pos.z = 25\n  prop zib01.yaw = 90\n");
  EXPECT_NE(std::string::npos, out.text().find("INFO: creating."));
  eProxy* start = eKindCast<eProxy>(findNode(app->_scene, eString("zib01")));
  ASSERT_NE(nullptr, start) << "named like the gadget";
  EXPECT_EQ(app->_scene.get(), start->getParent());
  EXPECT_EQ(eProxy::HERO, start->_category);
  // The proxy hangs under the scene, so its local transform is also its world transform.
  EXPECT_EQ(start->getLocal(), start->getWorld());
  EXPECT_EQ(ePoint3(100, -50, 25), start->getLocal().position);
  EXPECT_EQ((eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat()), start->getLocal().rotation) << "90 degrees is 16384";
  // The engine's rotation sense: a quarter turn about +z takes x to -y.
  const ePoint3 x = start->getLocal().rotation.rotate(ePoint3(1, 0, 0));
  EXPECT_NEAR(0, x.x, 1e-6f);
  EXPECT_NEAR(-1, x.y, 1e-6f);

  StreamCapture placed(std::cout);
  app->putHeroAtHeroProxy();
  EXPECT_EQ("PlayerStart <zib01> found at " + pointText(ePoint3(100, -50, 25)) + "\n", placed.text());
  EXPECT_EQ(start->getLocal().rotation, hero->getInitialSRP().rotation);
  EXPECT_EQ(ePoint3(100, -50, 25), hero->getInitialSRP().position);

  // Gone at the end: the search finds no start.
  level->end();
  level = nullptr;
  EXPECT_EQ(nullptr, start->getParent());
  StreamCapture none(std::cout);
  app->putHeroAtHeroProxy();
  EXPECT_EQ("no PlayerStart found.\n", none.text());
}

TEST_F(PlayerStartTest, YawIsTruncatedToBinaryUnitsAndTheDefaultsAreTheOrigin) {
  StreamCapture out(std::cout);
  makeLevel("  prop zib01.yaw = -45.5\n");
  const eProxy* start = eKindCast<eProxy>(findNode(app->_scene, eString("zib01")));
  ASSERT_NE(nullptr, start);
  EXPECT_EQ(ePoint3(0, 0, 0), start->getLocal().position);
  // -45.5 x 182.04445 = -8283.02 truncates to -8283, that is 57253.
  EXPECT_EQ(binaryAngleOfDegrees(-45.5f), 57253);
  const eQuat want = (eAxisAngle{ePoint3(0, 0, 1), 57253}.toQuat());
  EXPECT_EQ(want, start->getLocal().rotation);
}

// The hero the zone installer and the deflector ask the game for.
eNode* levelSetupHero = nullptr;

// getHero is swapped for a captureless lambda that reads levelSetupHero, and the script warning
// count is saved. TearDown restores both, so warnings raised in one test leave the next test's
// counts alone.
class DebugGadgetLevelTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return levelSetupHero; };
    savedWarnings = scriptWarningCount;
  }
  void TearDown() override {
    levelSetupHero = nullptr;
    theGameFlowHooks.getHero = savedGetHero;
    scriptWarningCount = savedWarnings;
    GadgetSceneTest::TearDown();
  }
  eNode* (*savedGetHero)() = nullptr;
  int32_t savedWarnings = 0;
};

using DebugGadgetZoneTest = DebugGadgetLevelTest;

// A cube of 100 at the origin. The installer's test expects it widened to (-200, 0, 0)..(300, 400,
// 100); every other case expects it unchanged.
const eBox3 kZoneBox{{0, 0, 0}, {100, 100, 100}};

// The installer finds the zone by cam.name. It widens the box, clears the path controller's
// stopAtEnd, and adds one enter action and one leave action. Both send offsetZ.blend to the hero
// with the pair (height, 30): cam.z 120 on entering, 0 on leaving, with no delay and not once.
TEST_F(DebugGadgetZoneTest, TheInstallerWidensTheZoneFreesThePathCameraAndWiresTheHeroCameraHeight) {
  MailboxNode* heroNode = new MailboxNode("$hero", scene);
  levelSetupHero = heroNode;
  eBoxZone* zone = new eBoxZone(kZoneBox);
  zone->setName(eString("Lift"));
  scene->attachChild(zone, -1);
  eCamera* camera = new eCamera;
  scene->attachChild(camera, -1);
  eRef<ePathCamCtrl> path = new ePathCamCtrl(camera);
  camera->setController(path);
  zone->addEnterAction(eAction(camera, eString("cut_to_camera"), nullptr, 0, false));
  // Cleared by hand, so the flag seen after making the actor is the installer's.
  zone->_flags &= ~NF_WORLD_CHANGED;
  ASSERT_TRUE(path->_stopAtEnd);

  StreamCapture out(std::cout);
  makeActor("island", "?actor Island { gadget eZib3L01BoxZoneCameraInstaller cam prop cam.name = \"Lift\" "
                      "prop cam.z = 120 default state Idle { } }");
  EXPECT_EQ(savedWarnings, scriptWarningCount);
  EXPECT_EQ(ePoint3(-200, 0, 0), zone->_box.min);
  EXPECT_EQ(ePoint3(300, 400, 100), zone->_box.max);
  EXPECT_NE(0u, zone->_flags & NF_WORLD_CHANGED) << "the sensor is refitted at the next update";
  EXPECT_FALSE(path->_stopAtEnd);
  // The cut_to_camera action stays first; the new one is appended at index 1.
  ASSERT_EQ(2, zone->_enterActions._actions.count);
  ASSERT_EQ(1, zone->_leaveActions._actions.count);
  const struct {
    const eAction& action;
    float height;
  } wired[] = {{zone->_enterActions._actions[1], 120}, {zone->_leaveActions._actions[0], 0}};
  for (const auto& w : wired) {
    EXPECT_EQ(heroNode, w.action._target.get());
    EXPECT_STREQ("offsetZ.blend", w.action._message.c_str());
    const eFloatPair* blend = eKindCast<eFloatPair>(w.action._argument.get());
    ASSERT_NE(nullptr, blend);
    EXPECT_EQ(w.height, blend->_first);
    EXPECT_EQ(30, blend->_second);
    EXPECT_EQ(0, w.action._delay);
    EXPECT_FALSE(w.action._once);
  }
  // Fired, the enter actions reach the hero.
  zone->_enterActions._actions[1].execute(zone);
  ASSERT_EQ(1u, heroNode->mail.size());
  EXPECT_EQ("offsetZ.blend", heroNode->mail[0].name);
}

// No zone of the name, and no hero, both pass silently. A sphere zone, no enter action, a first
// action aimed at a plain node, or a camera without a path controller each give one warning. In
// every case the box, the actions and stopAtEnd are left as they were.
TEST_F(DebugGadgetZoneTest, TheInstallerLeavesAnyOtherSetupAsItIs) {
  enum Setup { kNoZone, kNoHero, kSphereZone, kNoActions, kNotACamera, kNoPathCamera, kDefaultName };
  const struct {
    const char* title;
    Setup setup;
    bool warned;
  } cases[] = {
      {"no zone of the name", kNoZone, false},
      {"no hero", kNoHero, false},
      {"a sphere zone", kSphereZone, true},
      {"no enter action", kNoActions, true},
      {"the first action is for a plain node", kNotACamera, true},
      {"a camera without a path controller", kNoPathCamera, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh scene for each case, so the name lookup cannot find an earlier case's zone.
    scene = new eScene;
    MailboxNode* heroNode = new MailboxNode("$hero", scene);
    levelSetupHero = c.setup == kNoHero ? nullptr : heroNode;
    eZone* zone = nullptr;
    if (c.setup == kSphereZone)
      zone = new eSphereZone;
    else
      zone = new eBoxZone(kZoneBox);
    // With cam.name unset the installer looks for BoxZone02. The no-zone case names its zone
    // BoxZone03, so nothing matches.
    zone->setName(eString(c.setup == kNoZone ? "BoxZone03" : "BoxZone02"));
    scene->attachChild(zone, -1);
    eCamera* camera = new eCamera;
    scene->attachChild(camera, -1);
    if (c.setup != kNoPathCamera) camera->setController(new ePathCamCtrl(camera));
    // For kNotACamera, the plain node's action goes first, ahead of the camera's.
    if (c.setup == kNotACamera)
      zone->addEnterAction(eAction(heroNode, eString("open"), nullptr, 0, false));
    if (c.setup != kNoActions) zone->addEnterAction(eAction(camera, eString("cut_to_camera"), nullptr, 0, false));
    const int32_t warnings = scriptWarningCount;

    StreamCapture out(std::cout);
    Actor* island =
        makeActor("island", "?actor Island { gadget eZib3L01BoxZoneCameraInstaller cam default state Idle { } }");
    // Exactly one warning is counted and printed in each warned case, and none otherwise.
    EXPECT_EQ(warnings + (c.warned ? 1 : 0), scriptWarningCount);
    EXPECT_EQ(c.warned, out.text().find("WARNING: ") != std::string::npos) << out.text();
    if (eBoxZone* box = eKindCast<eBoxZone>(zone)) {
      EXPECT_EQ(kZoneBox.min, box->_box.min);
      EXPECT_EQ(kZoneBox.max, box->_box.max);
    }
    // The enter actions counted are only those set up here: two, none or one.
    EXPECT_EQ(c.setup == kNotACamera ? 2 : c.setup == kNoActions ? 0 : 1, zone->_enterActions._actions.count);
    EXPECT_EQ(0, zone->_leaveActions._actions.count);
    if (const ePathCamCtrl* path = eKindCast<ePathCamCtrl>(camera->getController())) {
      EXPECT_TRUE(path->_stopAtEnd);
    }
    // Ended here, with begun emptied, before the next case replaces the scene.
    island->end();
    begun.clear();
  }
}

// The mill's boxes: Box14 turned a quarter about z, moved and doubled, so
// that a point in its frame differs from the world point in every way.
class Deflector471Test : public DebugGadgetLevelTest {
 protected:
  // Box14's world transform is set directly: a quarter turn about z, moved to (1000, 500, -20), at
  // scale 2. Box15 is plain and far off at x -5000, so the two boxes' corners lie far apart. Both
  // hang under mill, and the hero pivot hangs under the scene.
  void SetUp() override {
    DebugGadgetLevelTest::SetUp();
    mill = new Actor(eString("mill"), scene);
    box14 = new eTransform(eString("Box14"), mill);
    box14->_world = eSRP{eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat(), ePoint3(1000, 500, -20), 2};
    box15 = new eTransform(eString("Box15"), mill);
    box15->_world = eSRP{eQuat::identity(), ePoint3(-5000, 0, 0), 1};
    heroPivot = new ePivot(eString("$hero"), scene);
    levelSetupHero = heroPivot;
  }
  // The hero at a point of the box's frame.
  void placeIn(const eTransform* box, const ePoint3& l) {
    // The box-frame point goes through the box's world transform. Local and world are set alike
    // because the pivot's parent is the scene.
    eSRP at = heroPivot->getLocal();
    at.position = box->getWorld().transformPoint(l);
    heroPivot->setLocal(at);
    heroPivot->_world = at;
  }
  // The owner bound to a script with the deflector, and begun.
  eFocMill471Deflector* beginMill(Actor* owner) {
    eRef<eRefCounter> compiled =
        compileScript("?actor Mill { gadget eFocMill471Deflector deflector default state Idle { } }");
    owner->bindScript(eKindCast<Namespace>(compiled.get()));
    owner->begin();
    begun.push_back(owner);
    return gadgetOf<eFocMill471Deflector>(owner);
  }
  ePoint3 heroIn(const eTransform* box) const {
    // Back into the box's frame by the inverse of its world transform.
    return box->getWorld().inverse().transformPoint(heroPivot->getWorld().position);
  }

  Actor* mill = nullptr;
  eTransform* box14 = nullptr;
  eTransform* box15 = nullptr;
  ePivot* heroPivot = nullptr;
};

// Read from the cases, in Box14's frame: the corner holds x up to -100, y up to 30 and z from
// -200, faces included. Inside it, y drops to a floor that runs from -100 at z -200 to -230 at z
// -90, and stays at -230 above that. For example, z -145 gives -100 - 55 x 130 / 110 = -165. A y
// already below the floor stays, and x and z are kept in every case.
TEST_F(Deflector471Test, TheHeroIsPushedOutOfTheCornerTowardMinusY) {
  const struct {
    ePoint3 l;
    float y;  // after the push
  } cases[] = {
      {{-100.5f, 30.5f, 0}, 30.5f},     // outside
      {{-99.9f, 0, 0}, 0},              // outside in x by a little
      {{-200, 0, 0}, -230},             // above z -90: onto the wall
      {{-200, 0, -90}, -230},           // the wall's lower edge is included
      {{-100, 30, 10}, -230},           // the box's faces are inside
      {{-200, 0, -200}, -100},          // the slope's foot
      {{-200, 0, -145}, -165},          // half way up
      {{-200, -150, -200}, -150},       // already beyond the slope
      {{-370, -230, -200}, -230},       // the far corner stays
      {{-200, 0, -200.5f}, 0},          // below the box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pointText(c.l));
    placeIn(box14, c.l);
    eFocMill471Deflector::deflect(box14, heroPivot);
    const ePoint3 l = heroIn(box14);
    EXPECT_NEAR(c.l.x, l.x, 1e-3f);
    EXPECT_NEAR(c.y, l.y, 1e-3f);
    EXPECT_NEAR(c.l.z, l.z, 1e-3f);
    // The push writes the hero's local and world transforms alike.
    EXPECT_EQ(heroPivot->getLocal(), heroPivot->getWorld());
  }
}

TEST_F(Deflector471Test, EveryFrameBothBoxesOfTheOwnerPushWhatTheyHold) {
  eFocMill471Deflector* deflector = beginMill(mill);
  ASSERT_NE(nullptr, deflector);
  // The gadget takes Box14 and Box15 from its owner's children, in that order.
  EXPECT_EQ(box14, deflector->_boxes[0].get());
  EXPECT_EQ(box15, deflector->_boxes[1].get());

  eAnimate player;
  for (eTransform* box : {box14, box15}) {
    // The same box-frame point, half way up the slope, is used in each box; both push it to -165.
    placeIn(box, ePoint3(-200, 0, -145));
    deflector->update(player);
    EXPECT_NEAR(-165, heroIn(box).y, 1e-3f) << box->getName().c_str();
  }

  levelSetupHero = nullptr;
  placeIn(box14, ePoint3(-200, 0, 0));
  deflector->update(player);
  EXPECT_NEAR(0, heroIn(box14).y, 1e-3f) << "no hero, no push";

  // A box that goes is skipped; the other still pushes.
  levelSetupHero = heroPivot;
  // Detaching the box empties the gadget's slot, and update skips it. Box14 still pushes (-200, 0,
  // 0) onto the wall at -230.
  box15->detachFromParent();
  EXPECT_EQ(nullptr, deflector->_boxes[1].get());
  deflector->update(player);
  EXPECT_NEAR(-230, heroIn(box14).y, 1e-3f);
}

// The shed's Box14 is a plain node, not a transform, and the shed has no Box15. Both slots stay
// empty, and update moves nothing.
TEST_F(Deflector471Test, BoxesThatAreNoTransformsOrMissingAreNone) {
  Actor* other = new Actor(eString("shed"), scene);
  new eNode(eString("Box14"), other);
  eFocMill471Deflector* deflector = beginMill(other);
  ASSERT_NE(nullptr, deflector);
  EXPECT_EQ(nullptr, deflector->_boxes[0].get());
  EXPECT_EQ(nullptr, deflector->_boxes[1].get());
  eAnimate player;
  placeIn(box14, ePoint3(-200, 0, 0));
  deflector->update(player);
  EXPECT_NEAR(0, heroIn(box14).y, 1e-3f);
}

// Neither gadget handles enable; each answers -1. findGadget is asked by type, and the result is
// cast to Gadget.
TEST_F(DebugGadgetLevelTest, ShowCMeshesAndTheDeflectorAnswerNoMessage) {
  Actor* owner = makeActor("debug", "?actor Debug { gadget eShowCMeshes meshes gadget eFocMill471Deflector d "
                                    "default state Idle { } }");
  for (const eTypeInfo* type : {&eShowCMeshes::typeInfo, &eFocMill471Deflector::typeInfo}) {
    Gadget* g = static_cast<Gadget*>(owner->findGadget(type));
    ASSERT_NE(nullptr, g) << type->name;
    eMsg m{eString("enable")};
    EXPECT_EQ(-1, g->handleMessage(&m)) << type->name;
  }
}

}  // namespace
