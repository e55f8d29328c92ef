// The level builder's debug gadgets: the watch on one transform, the check
// for rotations that jump between frames, and the checkerboard on the
// surfaces of one physics property.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "anim/ComponentCtrl.h"
#include "anim/Ctrl.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/DebugGadgets.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "jix/ScriptWarnings.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/SurfaceInfo.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

// The pose an animation would give a transform: whatever the test set last.
class DebugPoseCtrl : public eCtrl<eSRP> {
 public:
  // Ignores the time and returns the pose the test last set; the using line keeps the base's other
  // evaluate overloads visible.
  eSRP evaluate(float) const override { return pose; }
  using eCtrl<eSRP>::evaluate;
  eSRP pose = eSRP::identity();
};

// The degrees pass through a binary angle, which is why a quarter turn is logged as 89.989.
eQuat turnAboutZ(float degrees) { return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat(); }

class DebugGadgetTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    // The warning count is global; saving it here and restoring it in TearDown lets each test
    // count only its own warnings.
    savedWarnings = scriptWarningCount;
  }
  void TearDown() override {
    scriptWarningCount = savedWarnings;
    GadgetSceneTest::TearDown();
  }
  // An actor with children made by prepare, then bound and begun.
  template <class Prepare>
  Actor* makeOwner(const char* name, const std::string& script, Prepare prepare) {
    Actor* actor = new Actor(eString(name), scene);
    // prepare runs before the script is bound and begun, so gadgets that look for children on
    // begin find them.
    prepare(actor);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    begun.push_back(actor);
    return actor;
  }
  // One frame: the scene's update and its post-update callbacks.
  void frame() {
    time += 1;
    scene->update(1, time);
  }

  int32_t savedWarnings = 0;
  float time = 0;
};

class BugFinderTest : public DebugGadgetTest {
 protected:
  // The owner gets legLeft and armUpper; the prefix is matched against them, so "arm" and "armU"
  // find armUpper and "wing" finds neither.
  eBugFinder* makeFinder(const char* prefix, eCtrl<eSRP>* ctrl = nullptr) {
    const std::string script = std::string("?actor Crane { gadget eBugFinder finder prop finder.xformName = \"") +
                               prefix + "\" default state Idle { } }";
    Actor* owner = makeOwner("crane", script, [&](Actor* actor) {
      new eTransform(eString("legLeft"), actor);
      arm = new eTransform(eString("armUpper"), actor);
      arm->setLocal(eSRP{eQuat::identity(), ePoint3(1, 2, 3), 1});
      arm->setSRPCtrl(ctrl);
    });
    return gadgetOf<eBugFinder>(owner);
  }
  eTransform* arm = nullptr;
};

TEST_F(BugFinderTest, SilentWhileStillAndOneLinePerFrameThatMovedTheWatch) {
  StreamCapture out(std::cout);
  eBugFinder* finder = makeFinder("arm");
  ASSERT_NE(nullptr, finder);
  EXPECT_EQ(arm, finder->_watched.get());
  // Without a controller on the watched transform the finder warns once, with "no srp ".
  EXPECT_EQ(savedWarnings + 1, scriptWarningCount) << "no controller: \"no srp \"";
  EXPECT_NE(std::string::npos, out.text().find("WARNING: no srp \n")) << out.text();
  // The finder registers one post-update callback with the scene.
  EXPECT_EQ(1, scene->_postUpdateCallbacks.count);

  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  // Logged frame numbers come from this draw context's _frame, not from the fixture's time.
  context->_frame = 41;
  StreamCapture watch(std::cout);
  finder->restart();
  EXPECT_EQ("[BF]: restart: P: (1, 2, 3), R: (0, 0, 1, 0), S: 1\n", watch.text());
  for (int32_t i = 0; i < 3; ++i) frame();
  // Frames without a change print nothing after the restart line.
  EXPECT_EQ("[BF]: restart: P: (1, 2, 3), R: (0, 0, 1, 0), S: 1\n", watch.text()) << "still: silent";

  StreamCapture moved(std::cout);
  arm->setLocal(eSRP{turnAboutZ(90), ePoint3(1, 2, 3.5f), 1});
  frame();
  frame();
  context->_frame = 42;
  arm->setLocal(eSRP{turnAboutZ(90), ePoint3(1, 2, 3.5f), 0.5f});
  frame();
  frame();
  // Each pose change is reported once, on the first frame that sees it; the second frame of each
  // pair is silent.
  EXPECT_EQ(
      "[BF]: frm #41: P: (1, 2, 3.5), R: (0, 0, 1, 89.989), S: 1\n"
      "[BF]: frm #42: P: (1, 2, 3.5), R: (0, 0, 1, 89.989), S: 0.5\n",
      moved.text());

  // "check" always writes its line, then the change if there is one.
  StreamCapture checked(std::cout);
  eMsg check{eString("check")};
  // check always answers 1 and prints "check."; the second call also reports the move made since
  // the last report.
  EXPECT_EQ(1, finder->handleMessage(&check));
  arm->setLocal(eSRP{eQuat::identity(), ePoint3(0, 0, 0), 1});
  EXPECT_EQ(1, finder->handleMessage(&check));
  EXPECT_EQ("[BF]: check.\n[BF]: check.\n[BF]: frm #42: P: (0, 0, 0), R: (0, 0, 1, 0), S: 1\n", checked.text());

  // Ended, it leaves the scene: moves go unreported.
  begun.back()->end();
  begun.clear();
  EXPECT_EQ(0, scene->_postUpdateCallbacks.count);
  StreamCapture after(std::cout);
  arm->setLocal(eSRP{eQuat::identity(), ePoint3(9, 9, 9), 1});
  frame();
  EXPECT_EQ("", after.text());
}

TEST_F(BugFinderTest, AWatchWithAControllerDumpsItToTheLog) {
  StreamCapture log(std::clog);
  StreamCapture out(std::cout);
  eRef<eSRPCombineCtrl> ctrl = new eSRPCombineCtrl;
  eBugFinder* finder = makeFinder("armU", ctrl);
  EXPECT_EQ(arm, finder->_watched.get());
  EXPECT_EQ(savedWarnings, scriptWarningCount);
  // With a controller there is no warning, and the controller's dump on std::clog starts with its
  // class name in brackets.
  EXPECT_EQ(0u, log.text().find("[eSRPCombineCtrl] ")) << log.text();
}

TEST_F(BugFinderTest, WithoutATransformOfThePrefixTheProgramStops) {
  // The death message names the gadget after the missing xform.
  EXPECT_DEATH(makeFinder("wing"), "no xform\\.(.|\n)*gadget: eBugFinder finder");
}

class DebugGadgetContinuityTest : public DebugGadgetTest {
 protected:
  // The robot begun and its default state entered.
  eXformsContinuityChecker* makeChecker() {
    // spinner is animated directly; slider is animated under an unanimated still, so the checker
    // must search deeper than the owner's children.
    Actor* owner = makeOwner("robot", "?actor Robot { gadget eXformsContinuityChecker checker default state Walk { } }",
                             [&](Actor* actor) {
                               spinner = new eTransform(eString("spinner"), actor);
                               spinner->setSRPCtrl(spin);
                               eTransform* still = new eTransform(eString("still"), actor);
                               slider = new eTransform(eString("slider"), still);
                               slider->setSRPCtrl(slide);
                             });
    eXformsContinuityChecker* checker = gadgetOf<eXformsContinuityChecker>(owner);
    // Preset to 5 to show that entering the default state resets the count.
    checker->_frame = 5;
    StreamCapture log(std::clog);
    // Entering states logs to std::clog, captured here into enterLog.
    owner->reset(nullptr);
    enterLog = log.text();
    return checker;
  }
  eRef<DebugPoseCtrl> spin = new DebugPoseCtrl;
  eRef<DebugPoseCtrl> slide = new DebugPoseCtrl;
  eTransform* spinner = nullptr;
  eTransform* slider = nullptr;
  std::string enterLog;
};

TEST_F(DebugGadgetContinuityTest, AJumpInRotationIsReportedAndMovesOrScalingsAreNot) {
  eXformsContinuityChecker* checker = makeChecker();
  ASSERT_NE(nullptr, checker);
  EXPECT_EQ("enter : Robot\nenter : Walk\n", enterLog) << "the actor's root state, then its default";
  EXPECT_EQ(0, checker->_frame) << "counted from the state's entry";
  ASSERT_EQ(2u, checker->_records.size()) << "the animated transforms, at any depth";
  EXPECT_EQ(spinner, checker->_records[0].node.get());
  EXPECT_EQ(slider, checker->_records[1].node.get());

  StreamCapture out(std::cout);
  StreamCapture log(std::clog);
  // Large moves and scaling produce no report; only rotation is checked.
  slide->pose = eSRP{eQuat::identity(), ePoint3(500, -300, 20), 4};
  frame();
  EXPECT_EQ("", out.text()) << "moved and scaled";
  // The diagonal (1, 1, 1) turned about z by a and by 0 lies 2 sin(a/2)
  // sqrt(2/3) apart: 0.3 at about 21.2 degrees.
  spin->pose.rotation = turnAboutZ(21);
  frame();
  EXPECT_EQ("", out.text()) << "21 degrees";
  // A 180-degree jump gives 2 × sin 90 × sqrt(2/3) = 1.63299, above 0.3, reported at frame 3; the
  // next 22 degrees give 0.311515, just above, at frame 4.
  spin->pose.rotation = turnAboutZ(21 + 180);
  frame();
  spin->pose.rotation = turnAboutZ(21 + 180 + 22);
  frame();
  const std::string lines =
      "3 eXformsContinuityChecker : spinner diff : 1.63299\n"
      "4 eXformsContinuityChecker : spinner diff : 0.311515\n";
  EXPECT_EQ(lines, out.text());
  // Each report goes to std::cout and std::clog alike.
  EXPECT_EQ(lines, log.text());
  EXPECT_EQ(4, checker->_frame);

  begun.back()->end();
  begun.clear();
  EXPECT_EQ(0, scene->_postUpdateCallbacks.count);
  // Ending the gadget frees the records' storage, not only their contents.
  EXPECT_EQ(0u, checker->_records.capacity());
}

// A flat square in the window's middle of one physics property; an opaque
// red picture by default, so that a map the converter leaves shows red.
eTriMesh* debugSquare(eGroup* parent, const char* name, uint32_t pp, float half = 0.5f) {
  // The emissive white on the material makes the square draw as its map's colours, unlit, so pixel
  // reads give the map directly.
  eRef<eBitmap> red = new eBitmap(4, 4, eBitmap::RGBA8);
  red->clear(0xFF0000FFu);
  eMaterial* material = new eMaterial(red.get());
  material->_state = new eMaterialState;
  material->_state->_emissive = ePoint4(1, 1, 1, 1);
  material->_surface.pp = pp;
  return new egeo::Plane(eString(name), parent, material, half, half, false, 1, 2);
}

class DebugGadgetConverterTest : public DebugGadgetTest {
 protected:
  eMtlConverter* convert(const char* type) {
    const std::string script = std::string("?actor Builder { gadget eMtlConverter mtl prop mtl.type = \"") + type +
                               "\" default state Idle { } }";
    return gadgetOf<eMtlConverter>(makeActor("builder", script));
  }
  // The checkerboard is recognised as a 64 × 64 RGBX8 map in slot 0; the red 4 × 4 RGBA picture
  // fails this test.
  static bool boarded(const eTriMesh* mesh) {
    const eMaterial* m = mesh->getMaterial();
    const eBitmap* b = m->_maps.count > 0 && m->_maps[0] ? m->_maps[0]->_bitmap.get() : nullptr;
    return b && b->_width == 64 && b->_height == 64 && b->_format == eBitmap::RGBX8;
  }
};

TEST_F(DebugGadgetConverterTest, TheNamedSurfacesGetTheCheckerboard) {
  const struct {
    const char* type;
    bool ice, earwalk, lava;
    bool warned;
  } cases[] = {
      {"ICE", true, false, false, false},
      {"", false, true, false, false},
      {"HURT_LAVA", false, false, true, false},
      {"ice", false, true, false, true},  // names are exact
      {"LAVA", false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // A new scene per case, so no earlier conversion carries over.
    scene = new eScene;
    eGroup* level = new eGroup(eString("level"), scene);
    eTriMesh* ice = debugSquare(level, "ice", 1);
    eTriMesh* earwalk = debugSquare(level, "earwalk", 3);
    // Placed directly under the scene, outside the level group, to show that conversion is not
    // limited to that group.
    eTriMesh* lava = debugSquare(scene, "lava", 0x2000000d);
    eTriMesh* normal = debugSquare(level, "normal", 0);
    eTriMesh* untextured = debugSquare(level, "untextured", 1);
    untextured->getMaterial()->setMapCount(0);
    const int32_t warnings = scriptWarningCount;
    StreamCapture out(std::cout);
    convert(c.type);
    EXPECT_EQ(c.ice, boarded(ice));
    EXPECT_EQ(c.ice, boarded(untextured)) << "a material without maps gets one";
    EXPECT_EQ(c.earwalk, boarded(earwalk));
    EXPECT_EQ(c.lava, boarded(lava));
    EXPECT_FALSE(boarded(normal));
    EXPECT_EQ(warnings + (c.warned ? 1 : 0), scriptWarningCount);
    if (c.warned) {
      EXPECT_NE(std::string::npos, out.text().find(std::string("WARNING: unknown surface '") + c.type +
                                                   "': using EARWALK.\n"))
          << out.text();
    }
    // Each case's builder is ended before the next scene is made.
    for (Actor* actor : begun) actor->end();
    begun.clear();
  }
}

TEST_F(DebugGadgetConverterTest, AnIceSquareDrawsBlackAndWhiteCellsInPlaceOfItsPicture) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  // VF_INSIDE keeps the draw from culling the square.
  context->_frustumClass = VF_INSIDE;
  // Two meshes share the ice material; the window-filling one is drawn.
  eTriMesh* ice = debugSquare(scene, "ice", 1, 1);
  // The twin shares the ice material, so converting that one material changes what both meshes
  // show.
  eTriMesh* twin = new egeo::Plane(eString("twin"), scene, ice->getMaterial(), 1, 1, false, 1, 2);
  ice->draw(*context);
  EXPECT_EQ(0xFF0000u, glwin::pixel(4, 4)) << "the picture before";

  convert("ICE");
  EXPECT_EQ(ice->getMaterial()->_maps[0].get(), twin->getMaterial()->_maps[0].get());
  glwin::begin();
  context = new eDrawContext;
  context->_frustumClass = VF_INSIDE;
  ice->draw(*context);
  // 8 cells of 8 pixels across the 64-pixel window: neighbouring cells
  // differ, diagonal ones agree.
  const uint32_t a = glwin::pixel(4, 4), b = glwin::pixel(12, 4);
  EXPECT_TRUE((a == 0xFFFFFFu && b == 0) || (a == 0 && b == 0xFFFFFFu)) << std::hex << a << " " << b;
  EXPECT_EQ(a, glwin::pixel(12, 12));
  EXPECT_EQ(b, glwin::pixel(4, 12));
  EXPECT_EQ(a, glwin::pixel(60, 60));
  EXPECT_EQ(b, glwin::pixel(52, 60));
}

}  // namespace
