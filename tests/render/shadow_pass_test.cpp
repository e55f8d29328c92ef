/*
 * Draws a floor and shadow volumes into a GL window, then reads back the colours and stencil to
 * check the stencil shadow pass. Each frame calls beginFrame, which draws the floor unlit, then
 * the begin marker, the volumes and the end marker, and finally endFrame. Where a volume's shaft
 * crosses the floor, the pass darkens it to half its colour and leaves the stencil marking those
 * pixels. The fixture resets the pass's shared globals and the GL state the tests change, before
 * and after each test. Further tests cover light-ray clipping against the observer's planes,
 * markers drawn out of turn, and how marker and volume nodes are culled and archived.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/ShadowPass.h"
#include "render/ShadowVolume.h"
#include "scene/Transform.h"
#include "tests/render/shadow_readback.h"
#include "tests/render/shadow_support.h"
#include "tests/scene/scene_support.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"

using namespace shadowtest;

namespace {

// A camera 400 above the floor looking straight down, the light above both;
// casters hang under transforms 100 above the floor.
class ShadowPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    // resetShadowPass clears the pass's shared state, so each test starts with no pass open.
    resetShadowPass();
    context = new eDrawContext;
    observer = new eObserver(ePoint3(0, 0, 400), 90);
    observer->setNearFar(10, 1000);
    root = new eGroup(eString("root"), nullptr);
    // The begin marker takes true and the end marker false; the same pair serves every frame of a
    // test.
    begin = new eShadowCtrl(true);
    end = new eShadowCtrl(false);
  }
  void TearDown() override {
    // TearDown puts back the depth-write global, culling and the matrices, which tests change, so
    // the next test starts from the defaults.
    resetShadowPass();
    opaqueDepthWrite = true;
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }

  // Starts the frame and draws the floor, unlit in its colour.
  void beginFrame() {
    context->beginFrame(observer);
    // The floor goes in at z 0 under the base entry's matrix, the view alone, which is the matrix
    // floorPixel uses to find its pixels.
    glLoadMatrixf(context->_stack.baseEntry().matrix.m);
    glColor3ub(kR, kG, kB);
    glBegin(GL_QUADS);
    glVertex3f(-1000, -1000, 0);
    glVertex3f(1000, -1000, 0);
    glVertex3f(1000, 1000, 0);
    glVertex3f(-1000, 1000, 0);
    glEnd();
  }
  void endFrame() { context->endFrame(); }

  // A transform at p holding the set's mesh, and the mesh's volume.
  eRef<eShadowVolume> caster(eGeoSet* set, const ePoint3& p) {
    eTransform* place = new eTransform(eString("place"), root);
    place->_world.position = p;
    // Making the volume builds the mesh's edge data, welding and rewriting its set.
    return new eShadowVolume(meshOf(set, place));
  }
  // The pass with the volumes drawn in it.
  void shadowPass(std::initializer_list<eSimpleShadow*> volumes) {
    // The begin marker must come first and the end marker last; either one out of turn exits
    // fatally.
    begin->innerDraw(*context);
    for (eSimpleShadow* volume : volumes) volume->innerDraw(*context);
    end->innerDraw(*context);
  }

  uint32_t floorColour(float x, float y) const { return shadowtest::floorColour(*context, x, y); }
  // White pixels where the edge-count line is written.
  static int textPixels() {
    const std::vector<uint32_t> all = colours();
    int white = 0;
    // Rows count from the bottom, as colours() returns them; only pure white 0xFFFFFF is counted,
    // which neither the floor nor its shadow ever is.
    for (int y = 395; y < 415; ++y)
      for (int x = 400; x < glwin::width(); ++x) white += all[size_t(y) * size_t(glwin::width()) + size_t(x)] == 0xFFFFFF;
    return white;
  }

  eRef<eDrawContext> context;
  eRef<eObserver> observer;
  eRef<eGroup> root;
  eRef<eShadowCtrl> begin, end;
};

TEST_F(ShadowPassTest, FloorUnderAClosedBoxIsDarkenedOnceInItsShaftOnly) {
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  // The shaft counts need at least 8 stencil bits.
  EXPECT_GE(stencilBits, 8);
  eRef<eShadowVolume> box = caster(boxSet(ePoint3(), 80), ePoint3(0, 0, 100));
  // Half size 80 puts the boxes over x -80..80 and -20..140, which overlap on -20..80.
  eRef<eShadowVolume> beside = caster(boxSet(ePoint3(), 80), ePoint3(60, 0, 100));
  beginFrame();
  shadowPass({box, beside});
  // Under one box and under both.
  EXPECT_TRUE(isShadowed(floorColour(-40, 0)));
  // (30, 30) lies under both boxes yet shows the same half colour as under one: the floor is
  // darkened once, not once per volume.
  EXPECT_TRUE(isShadowed(floorColour(30, 30)));
  EXPECT_TRUE(isShadowed(floorColour(120, -60)));
  // The eye sees these through the boxes' tops, but the floor lies outside the shafts.
  EXPECT_TRUE(isFloor(floorColour(-100, 0)));
  EXPECT_TRUE(isFloor(floorColour(0, 100)));
  EXPECT_TRUE(isFloor(floorColour(160, 0)));
  EXPECT_TRUE(isFloor(floorColour(-300, -250)));

  // The stencil counts exactly where the floor is darkened.
  const std::vector<uint8_t> counts = stencil();
  const std::vector<uint32_t> all = colours();
  int counted = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    // A nonzero stencil value marks a pixel inside a shaft; each such pixel must be darkened and
    // each other pixel must keep the floor colour.
    const bool inShaft = counts[i] != 0;
    counted += inShaft;
    ASSERT_EQ(inShaft, bool(isShadowed(all[i]))) << "pixel " << i % size_t(glwin::width()) << ", "
                                                  << i / size_t(glwin::width());
    if (!inShaft) {
      ASSERT_TRUE(isFloor(all[i]));
    }
  }
  EXPECT_GT(counted, 100);
  // By default the pass prints no edge count.
  EXPECT_EQ(0, textPixels());
  endFrame();
  // endFrame closes the pass and clears the flag recording that a volume was drawn.
  EXPECT_FALSE(shadowPassOpen);
  EXPECT_FALSE(shadowVolumeDrawn);
}

TEST_F(ShadowPassTest, PassWithoutVolumesLeavesTheFloor) {
  beginFrame();
  shadowPass({});
  EXPECT_TRUE(isFloor(floorColour(0, 0)));
  EXPECT_TRUE(isFloor(floorColour(-200, 150)));
  endFrame();
}

TEST_F(ShadowPassTest, VolumeWithoutMeshDrawsNothing) {
  // A volume made by its factory has no mesh.
  eRef<eShadowVolume> empty = eKindCast<eShadowVolume>(eShadowVolume::typeInfo.factory());
  ASSERT_TRUE(empty);
  // A skinned mesh that died after its volume was made: the volume still
  // holds the set, whose skin names the dead mesh.
  eTransform* place = new eTransform(eString("place"), root);
  eTriMesh* mesh = meshOf(boxSet(ePoint3(), 80), place);
  rigidSkin(mesh)->addBone(new eTransform(eString("bone"), root), eMatrix4::identityMatrix());
  eRef<eShadowVolume> orphan = new eShadowVolume(mesh);
  place->detachFromParent();
  ASSERT_EQ(nullptr, orphan->_mesh.get());
  beginFrame();
  shadowPass({empty, orphan});
  EXPECT_TRUE(isFloor(floorColour(0, 0)));
  // Neither volume touches the stencil.
  for (uint8_t v : stencil()) ASSERT_EQ(0, v);
  endFrame();
}

TEST_F(ShadowPassTest, ConeOfASimpleShadowDarkensADiscBelowIt) {
  eTransform* place = new eTransform(eString("place"), root);
  place->_world.position = ePoint3(0, 0, 100);
  eRef<eSimpleShadow> cone = new eSimpleShadow;
  beginFrame();
  // The cone draws in its node's frame: the place's transform.
  context->_stack.push();
  context->_stack.multiply(place->_world);
  context->setTransform(place);
  shadowPass({cone});
  context->_stack.pop();
  context->setTransform(nullptr);
  // Radius 40 at 30 above its place narrowing to 20 at -2500: about 39 at the floor.
  EXPECT_TRUE(isShadowed(floorColour(0, 0)));
  EXPECT_TRUE(isShadowed(floorColour(36, 0)));
  EXPECT_TRUE(isShadowed(floorColour(0, -36)));
  EXPECT_TRUE(isFloor(floorColour(44, 0)));
  EXPECT_TRUE(isFloor(floorColour(-30, 30)));
  endFrame();
}

TEST_F(ShadowPassTest, FlatDiscExtrudesExactlyItsBorderEdges) {
  eRef<eShadowVolume> disc = caster(discStrip(12, 60), ePoint3(0, 0, 100));
  beginFrame();
  shadowPass({disc});
  // The ten flat, lit triangles leave only the 12 rim edges without a partner, and only those are
  // extruded.
  EXPECT_EQ(12, shadowEdgeCount);
  EXPECT_TRUE(isShadowed(floorColour(0, 0)));
  EXPECT_TRUE(isShadowed(floorColour(50, 0)));
  EXPECT_TRUE(isFloor(floorColour(70, 0)));
  endFrame();

  // Every lit triangle as a prism of its own: the same shadow, three sides each.
  DebugKeyScope allEdges('n', 1);
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  beginFrame();
  shadowPass({disc});
  EXPECT_EQ(30, shadowEdgeCount);
  EXPECT_TRUE(isShadowed(floorColour(0, 0)));
  EXPECT_TRUE(isShadowed(floorColour(50, 0)));
  EXPECT_TRUE(isFloor(floorColour(70, 0)));
  endFrame();
}

TEST_F(ShadowPassTest, SkinnedCasterCastsWhereItsBonePutsIt) {
  eTransform* body = new eTransform(eString("body"), root);
  body->_world.position = ePoint3(0, 0, 100);
  eRef<eGeoSet> set = boxSet(ePoint3(), 50);
  eTriMesh* mesh = meshOf(set, body);
  eRef<ePhyTriMesh> skin = rigidSkin(mesh);
  eTransform* bone = new eTransform(eString("bone"), root);
  bone->_world.position = ePoint3(150, 0, 100);
  // With an identity bind matrix, the bone's world position places the box around (150, 0, 100),
  // so the shadow falls there and not under the body.
  skin->addBone(bone, eMatrix4::identityMatrix());
  eRef<eShadowVolume> volume = new eShadowVolume(mesh);
  // Making the volume welded the box's 24 corners to 8 and shrank the skin's bind positions to
  // match.
  EXPECT_EQ(8, skin->_bindPositions->count);

  beginFrame();
  shadowPass({volume});
  EXPECT_TRUE(isShadowed(floorColour(150, 0)));
  EXPECT_TRUE(isFloor(floorColour(0, 0)));
  endFrame();
  skin->clearBones();
}

TEST_F(ShadowPassTest, ShowingModesNeverDarkenAndPrintTheEdgeCount) {
  eRef<eShadowVolume> box = caster(boxSet(ePoint3(), 80), ePoint3(0, 0, 100));
  // Modes 1 to 3 only show the volumes: nothing darkens, the stencil stays zero and the edge count
  // is written in white. Mode 4 shadows as it does without the key and writes nothing.
  for (uint8_t q = 1; q <= 4; ++q) {
    SCOPED_TRACE(q);
    DebugKeyScope mode('Q', q);
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    beginFrame();
    shadowPass({box});
    const uint32_t under = floorColour(0, 0);
    if (q == 4) {
      EXPECT_TRUE(isShadowed(under));
      EXPECT_EQ(0, textPixels());
    } else {
      // A shown volume may brighten the floor but must never darken it, so each channel is at
      // least the floor's.
      EXPECT_GE(channel(under, 16), kR);
      EXPECT_GE(channel(under, 8), kG);
      EXPECT_GE(channel(under, 0), kB);
      EXPECT_TRUE(isFloor(floorColour(-300, -250)));
      EXPECT_GT(textPixels(), 20);
      for (uint8_t v : stencil()) ASSERT_EQ(0, v);
    }
    endFrame();
  }
}

TEST_F(ShadowPassTest, MarkersLeaveTheStateThatFollowsAsItWas) {
  eRef<eShadowVolume> box = caster(boxSet(ePoint3(), 80), ePoint3(0, 0, 100));
  // Every mix of lighting and depth writes must come back after the pass as it was before it.
  for (const bool lit : {false, true})
    for (const bool depthWrites : {false, true}) {
      SCOPED_TRACE(testing::Message() << "lit " << lit << ", depth writes " << depthWrites);
      glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
      beginFrame();
      // The global and the GL depth mask are set to agree; after the pass the mask must still
      // match them.
      opaqueDepthWrite = depthWrites;
      glDepthMask(depthWrites ? GL_TRUE : GL_FALSE);
      if (lit) glEnable(GL_LIGHTING);
      shadowPass({box});
      EXPECT_TRUE(isShadowed(floorColour(0, 0)));
      EXPECT_EQ(lit, bool(glIsEnabled(GL_LIGHTING)));
      GLboolean mask = GL_FALSE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
      EXPECT_EQ(depthWrites, bool(mask));
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
      EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
      EXPECT_FALSE(glIsEnabled(GL_BLEND));
      GLint face = 0, func = 0;
      glGetIntegerv(GL_CULL_FACE_MODE, &face);
      // Culling stays on with the context's own cull face, and the stencil function is left at
      // GL_ALWAYS.
      EXPECT_EQ(GLint(context->_cullFace), face);
      glGetIntegerv(GL_STENCIL_FUNC, &func);
      EXPECT_EQ(GL_ALWAYS, func);
      // Lighting and the depth-write global are put back before the next round.
      glDisable(GL_LIGHTING);
      opaqueDepthWrite = true;
      endFrame();
    }
}

TEST(ShadowRayTest, ClipsToTheNearAndFarPlanesAndRefusesRaysThatMissThem) {
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  // The cases show the observer looking down -z, with the near plane at z -10 and the far plane at
  // -1000.
  eRef<eObserver> observer = new eObserver(ePoint3(), 0);
  observer->setNearFar(10, 1000);
  observer->computePlanes();
  struct Case {
    const char* name;
    ePoint3 p, light;
    bool hits;
    ePoint3 nearPoint, farPoint;
  };
  // Each ray starts at p and runs away from the light. A p between the eye and the near plane
  // moves forward onto that plane, and a ray that never enters the space between the planes gives
  // false.
  const Case cases[] = {
      {"inside: the vertex, out to the far plane", {0, 0, -100}, {0, 0, 100}, true, {0, 0, -100}, {0, 0, -1000}},
      {"behind the near plane: moved to the crossing", {0, 0, -5}, {0, 0, 100}, true, {0, 0, -10}, {0, 0, -1000}},
      {"beyond the far plane, moving away", {0, 0, -1200}, {0, 0, -100}, false, {}, {}},
      {"behind the near plane, moving back", {0, 0, -5}, {0, 0, -100}, false, {}, {}},
      {"moving towards the eye: out through the near plane", {0, 0, -100}, {0, 0, -150}, true, {0, 0, -100}, {0, 0, -10}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    ePoint3 nearPoint, farPoint;
    const bool hits = clipLightRay(nearPoint, farPoint, t.p, t.light, observer);
    ASSERT_EQ(t.hits, hits);
    if (!hits) continue;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR((&t.nearPoint.x)[c], (&nearPoint.x)[c], 1e-3f);
      EXPECT_NEAR((&t.farPoint.x)[c], (&farPoint.x)[c], 1e-2f);
    }
  }
  // Sideways the ray leaves through the right guard-band plane, far beyond the frustum.
  ePoint3 nearPoint, farPoint;
  EXPECT_TRUE(clipLightRay(nearPoint, farPoint, {0, 0, -100}, {-100, 0, -100}, observer));
  // With the light to the side, the ray runs along +x at constant z and ends on the right
  // guard-band plane instead of the far plane.
  EXPECT_NEAR(0, observer->_guardBand[eObserver::P_RIGHT].distance(farPoint), 1e-2f);
  EXPECT_GT(farPoint.x, 600);
  EXPECT_EQ(-100, farPoint.z);
  // Without an observer nothing clips.
  EXPECT_TRUE(clipLightRay(nearPoint, farPoint, {0, 0, -5}, {0, 0, 100}, nullptr));
  EXPECT_EQ(ePoint3(0, 0, -5), nearPoint);
  EXPECT_EQ(ePoint3(0, 0, -425), farPoint);
}

using ShadowPassDeathTest = ShadowPassTest;

TEST_F(ShadowPassDeathTest, MarkersOutOfTurnAreFatal) {
  beginFrame();
  // shadowPass already closes the pass, so the extra end marker finds none open; EXPECT_EXIT runs
  // this in a child process, leaving the parent's frame open for endFrame.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        shadowPass({});
        end->innerDraw(*context);
      },
      ::testing::ExitedWithCode(1), "\nError\\[ShadowPass.cpp\\([0-9]+\\)\\]: no beginShadowPass\\.\n");
  // A second begin marker while a pass is open is fatal too.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        begin->innerDraw(*context);
        begin->innerDraw(*context);
      },
      ::testing::ExitedWithCode(1), "\nError\\[ShadowPass.cpp\\([0-9]+\\)\\]: no endShadowPass\\.\n");
  endFrame();
}

TEST(ShadowNodesTest, MarkersAndVolumesAreNeverCulledAndFileMarkersEndThePass) {
  eRef<eShadowCtrl> begin = new eShadowCtrl(true);
  eRef<eShadowCtrl> end = new eShadowCtrl(false);
  EXPECT_EQ(eString("bgnShadowPass"), begin->getName());
  EXPECT_EQ(eString("endShadowPass"), end->getName());
  ASSERT_TRUE(begin->_material);
  EXPECT_EQ(eMaterial::TM_ADDITIVE, begin->_material->getTransparencyMode());
  EXPECT_EQ(0, begin->_material->getMapCount());
  EXPECT_EQ(nullptr, end->_material.get());
  eRef<eSimpleShadow> cone = new eSimpleShadow;
  eRef<eShadowVolume> volume = new eShadowVolume;
  EXPECT_EQ(eString("SimpleShadow"), cone->getName());
  // Markers and the cone carry NF_PASS1 and a bound radius of 1000000, and the volume one of
  // 1000000000, large enough that no bounds test culls them.
  for (eNode* node : std::initializer_list<eNode*>{begin, end, cone}) {
    EXPECT_TRUE(node->getFlags() & NF_PASS1);
    EXPECT_EQ(1000000, node->getBoundSphere().radius);
  }
  EXPECT_EQ(1000000000, volume->getBoundSphere().radius);

  // Stored with the node's own record only: a marker read back has no kind
  // and counts as an end marker without material.
  eRef<eShadowCtrl> loaded = loadedRef<eShadowCtrl>(saved(begin));
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->_isBegin);
  EXPECT_EQ(nullptr, loaded->_material.get());
  EXPECT_EQ(eString("bgnShadowPass"), loaded->getName());
  eRef<eShadowVolume> loadedVolume = loadedRef<eShadowVolume>(saved(volume));
  ASSERT_TRUE(loadedVolume);
  // A loaded volume comes back without edge data.
  EXPECT_TRUE(loadedVolume->_edges.empty());
}

}  // namespace
