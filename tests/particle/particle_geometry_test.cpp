// Particle geometry: the corners of camera-facing quads, capacity changes,
// clones and archives, and the drawing read back from the test window under
// an orthographic view of one unit per pixel.
#include "particle/ParticleGeometry.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/lang/Cloner.h"
#include "core/math/Matrix4.h"
#include "render/DrawContext.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "scene/Scene.h"
#include "scene/XRef.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// A particle effect as the sets will be: it builds its quads as it draws.
class SparkGeometry : public eParticleGeometry {
 public:
  void innerDraw(eDrawContext& context) override {
    buildQuads(context, _numParticles);
    eParticleGeometry::innerDraw(context);
  }
};

void expectPoint(const ePoint3& got, const ePoint3& wanted, const char* what) {
  EXPECT_NEAR(got.x, wanted.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, wanted.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, wanted.z, 1e-5f) << what;
}

// The test window as a 64 by 64 orthographic view, one unit per pixel with
// the origin in the middle, seen by an observer without rotation; particles
// in an untextured additive material.
class ParticleDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-32, 32, -32, 32, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    context = new eDrawContext;
    glEnable(GL_CULL_FACE);  // as the context's cache takes it to start
    observer = new eObserver;
    observer->setLocal(eSRP::identity());
    context->_observer = observer;
    additive = new eMaterial(nullptr);
    additive->_flags = eMaterial::TM_ADDITIVE << 1;
    sparks = new SparkGeometry;
    sparks->setMaterial(additive);
  }
  void TearDown() override {
    // Later tests draw without blending, culling or depth mask changes.
    context->setMaterial(nullptr, 0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    context->_observer = nullptr;
  }
  // n particles of size 8 at the centre in the colour (0.25, 0.5, 0.125).
  void centreParticles(int32_t n, float sine = 0, float cosine = 1) {
    sparks->setCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
      sparks->_particleCenters[i] = ePoint4(0, 0, 0, 8);
      sparks->_particleColors[i] = ePoint4(0.25f, 0.5f, 0.125f, 1);
      sparks->_particleRotations[i] = ePoint4(0, 0, sine, cosine);
    }
    sparks->_numParticles = n;
  }
  // Lit pixels, each checked against the doubled colour, and their bounds.
  int32_t countDoubledPixels(glwin::Bounds& bounds) {
    bounds = glwin::litBounds();
    for (int y = bounds.y0; y <= bounds.y1; ++y)
      for (int x = bounds.x0; x <= bounds.x1; ++x)
        if (glwin::pixel(x, y) != 0x80FF40u) ADD_FAILURE() << "pixel " << x << ", " << y;
    return glwin::litPixels();
  }

  eRef<eDrawContext> context;
  eRef<eObserver> observer;
  eRef<eMaterial> additive;
  eRef<SparkGeometry> sparks;
};

TEST(ParticleQuads, CornersFollowTheCameraAxesAndTheParticlesAngle) {
  const ePoint3 right(1, 0, 0), up(0, 1, 0), p(0, 0, 0);
  const struct {
    float sine, cosine, size;
    ePoint3 first;  // the other corners turn on from it about p
  } cases[] = {
      {0, 1, 1, {-1, 1, 0}},   // angle 0: p + sU - sR, the upper left
      {1, 0, 1, {-1, -1, 0}},  // a quarter turn: p - sR - sU
      {0, 1, 2.5f, {-2.5f, 2.5f, 0}},
      {0, 1, 0, {0, 0, 0}},  // size 0: all four at the centre
  };
  for (const auto& c : cases) {
    ePoint3 corners[4];
    eParticleGeometry::quadCorners(corners, c.size, c.sine, c.cosine, p, right, up);
    expectPoint(corners[0], c.first, "first");
    // Each next corner is the one before turned a quarter counter-clockwise.
    for (int k = 1; k < 4; ++k) {
      const ePoint3& before = corners[k - 1];
      expectPoint(corners[k], ePoint3(-before.y, before.x, 0), "next");
    }
  }
  ePoint3 corners[4];
  eParticleGeometry::quadCorners(corners, 1, 0, 1, ePoint3(10, 20, 30), right, up);
  expectPoint(corners[0], {9, 21, 30}, "upper left");
  expectPoint(corners[1], {9, 19, 30}, "lower left");
  expectPoint(corners[2], {11, 19, 30}, "lower right");
  expectPoint(corners[3], {11, 21, 30}, "upper right");
}

TEST(ParticleQuads, SetCapacityCutsTheLiveCountAndResetsEveryEntry) {
  eRef<eParticleGeometry> g = new eParticleGeometry;
  EXPECT_EQ(g->capacity(), 0);
  g->setCapacity(5);
  g->_numParticles = 5;
  for (int32_t i = 0; i < 5; ++i) {
    g->_particleCenters[i] = ePoint4(1, 2, 3, 4);
    g->_particleColors[i] = ePoint4(1, 1, 1, 0);
    g->_particleRotations[i] = ePoint4(0, 0, 1, 0);
    g->_texCoords[4 * i] = ePoint2(7, 7);
  }
  g->setCapacity(2);
  EXPECT_EQ(g->_numParticles, 2);
  EXPECT_EQ(g->capacity(), 2);
  EXPECT_EQ(g->_vertexPositions->count, 8);
  EXPECT_EQ(g->_vertexColors.count, 8);
  EXPECT_EQ(g->_texCoords.count, 8);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g->_particleColors[i].z, 1);
    EXPECT_EQ(g->_particleColors[i].x, 0);
    EXPECT_EQ(g->_particleColors[i].w, 1);
    EXPECT_EQ(g->_particleRotations[i].z, 0);
    EXPECT_EQ(g->_particleRotations[i].w, 1);
    EXPECT_EQ(g->_particleCenters[i].xyz(), ePoint3(0, 0, 0));
    EXPECT_EQ(g->_particleCenters[i].w, 0);
    const ePoint2 wanted[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(g->_texCoords[4 * i + k].x, wanted[k].x);
      EXPECT_EQ(g->_texCoords[4 * i + k].y, wanted[k].y);
    }
  }
  g->setCapacity(4);
  EXPECT_EQ(g->_numParticles, 2) << "a larger capacity keeps the live count";
}

TEST(ParticleQuads, ClonesStartEmptyAndArchivesKeepOnlyTheGeometryRecord) {
  const eRef<eMaterial> material = new eMaterial(nullptr);
  eRef<eParticleGeometry> full = new eParticleGeometry;
  full->setName(eString("sparks"));
  full->setMaterial(material);
  full->setCapacity(3);
  full->_numParticles = 2;
  full->_particleCenters[1] = ePoint4(5, 6, 7, 8);

  eCloner cloner(0);
  const eRef<eParticleGeometry> copy = cloner.cloneAs(full.get());
  ASSERT_EQ(copy->getTypeInfo(), &eParticleGeometry::typeInfo);
  EXPECT_EQ(copy->capacity(), 0);
  EXPECT_EQ(copy->_numParticles, 0);
  EXPECT_EQ(copy->getMaterial(), material.get());
  EXPECT_EQ(copy->_name, eString("sparks"));

  eRef<eParticleGeometry> empty = new eParticleGeometry;
  empty->setName(eString("sparks"));
  empty->setMaterial(material);
  const ArchiveBytes bytes = saved(full);
  EXPECT_EQ(bytes, saved(empty)) << "no particle is stored";
  const eRef<eParticleGeometry> back = loadedRef<eParticleGeometry>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->capacity(), 0);
  EXPECT_EQ(back->_numParticles, 0);
  EXPECT_EQ(back->_name, eString("sparks"));
}

TEST_F(ParticleDrawTest, ATurnedObserverGivesItsRightAndUpRows) {
  // Looking along +y with z up, as the game's observer stands at yaw 0.
  observer->setAngles(0, 0);
  centreParticles(1);
  sparks->buildQuads(*context, 1);
  expectPoint((*sparks->_vertexPositions)[0], {-8, 0, 8}, "upper left");
  expectPoint((*sparks->_vertexPositions)[2], {8, 0, -8}, "lower right");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sparks->_vertexColors[k].y, 0.5f);
}

TEST_F(ParticleDrawTest, TwoAdditiveParticlesFillTheirSquareOnceAndTwice) {
  const struct {
    const char* what;
    float sine, cosine;
  } cases[] = {{"angle 0", 0, 1}, {"turned 90 degrees", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    glClear(GL_COLOR_BUFFER_BIT);
    centreParticles(2, c.sine, c.cosine);
    context->_blendedTriangles = context->_opaqueTriangles = 0;
    sparks->innerDraw(*context);
    glwin::Bounds b;
    EXPECT_EQ(countDoubledPixels(b), 256);
    EXPECT_EQ(b.x0, 24);
    EXPECT_EQ(b.x1, 39);
    EXPECT_EQ(b.y0, 24);
    EXPECT_EQ(b.y1, 39);
    EXPECT_EQ(context->_blendedTriangles, 4);
    EXPECT_EQ(context->_opaqueTriangles, 0);
  }
  GLint cull = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(cull, GL_BACK);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "one-sided: the quads face the camera";
}

TEST_F(ParticleDrawTest, TheTransformsAboveAreIgnoredAndNothingLiveDrawsNothing) {
  // Nodes above would move the matrix stack's top: the view alone is used.
  context->_stack.push();
  context->_stack.translate(ePoint3(20, 20, 0));
  glLoadMatrixf(context->_stack.top());
  centreParticles(2);
  sparks->innerDraw(*context);
  glwin::Bounds b;
  EXPECT_EQ(countDoubledPixels(b), 256);
  EXPECT_EQ(b.x0, 24);
  context->_stack.pop();

  glClear(GL_COLOR_BUFFER_BIT);
  sparks->_numParticles = 0;
  const int32_t materialCalls = context->_materialCalls;
  sparks->innerDraw(*context);
  EXPECT_EQ(glwin::litPixels(), 0);
  EXPECT_EQ(context->_materialCalls, materialCalls) << "no state is touched";
}

TEST_F(ParticleDrawTest, InsideAnInstancedExternalSceneSizesAndCentresFollowTheInstance) {
  centreParticles(2);
  const eRef<eXRefTarget> target = new eXRefTarget;
  target->_root = sparks.get();
  eMatrix4 world = eMatrix4::identityMatrix();
  world.m[0] = world.m[5] = world.m[10] = 2;
  world.m[12] = 4;  // the centre moves 4 units right
  target->_instances.append(eMatrix4::identityMatrix());
  target->_instances.append(world);
  context->_passMask = sparks->getFlags() & (NF_PASS1 | NF_PASS2);
  target->draw(*context, false);
  glwin::Bounds b;
  EXPECT_EQ(countDoubledPixels(b), 32 * 32);
  EXPECT_EQ(b.x0, 20);
  EXPECT_EQ(b.x1, 51);
  EXPECT_EQ(b.y0, 16);
  EXPECT_EQ(b.y1, 47);
  target->_root = nullptr;

  // Outside that draw the same particles come out as stored.
  glClear(GL_COLOR_BUFFER_BIT);
  sparks->innerDraw(*context);
  EXPECT_EQ(countDoubledPixels(b), 256);
  EXPECT_EQ(b.x0, 24);
}

TEST_F(ParticleDrawTest, InsideALitEnvironmentParticlesDrawUnlitAndWireframeDrawsEdges) {
  centreParticles(2);
  const eRef<eEnvironment> environment = new eEnvironment;
  context->setEnvironment(environment);
  glEnable(GL_LIGHTING);
  sparks->innerDraw(*context);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "back on after the draw";
  glDisable(GL_LIGHTING);
  context->setEnvironment(nullptr);
  glwin::Bounds b;
  EXPECT_EQ(countDoubledPixels(b), 256) << "the particles' own colour";

  glClear(GL_COLOR_BUFFER_BIT);
  context->_wireframe = true;
  sparks->innerDraw(*context);
  context->_wireframe = false;
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  const int32_t edges = glwin::litPixels();
  EXPECT_GT(edges, 0);
  EXPECT_LT(edges, 256) << "the outline only";
}

}  // namespace
