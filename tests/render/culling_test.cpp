#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "core/math/Box3.h"
#include "core/math/SRP.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// The unit cube [-1, 1]^3 as the frustum, the guard band twice as wide.
class CullingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    observer = new eObserver;
    const ePlane frustum[6] = {{0, 1, 0, 1}, {0, -1, 0, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    for (int i = 0; i < 6; ++i) observer->_frustum[i] = frustum[i];
    for (int i = 0; i < 4; ++i) {
      observer->_guardBand[i] = frustum[i];
      observer->_guardBand[i].w = 2;
    }
    context->_observer = observer;
  }
  eRef<eDrawContext> context;
  eRef<eObserver> observer;
};

TEST_F(CullingTest, Spheres) {
  struct Case {
    const char* name;
    eSphere sphere;
    int32_t expected;
  } cases[] = {
      {"well inside", {{0, 0, 0}, 0.5f}, VF_INSIDE},
      {"touching from outside", {{-1.5f, 0, 0}, 0.5f}, GB_INSIDE},
      {"just beyond", {{-1.5f, 0, 0}, 0.49f}, VF_OUTSIDE},
      {"straddling the left plane", {{-1, 0, 0}, 0.5f}, GB_INSIDE},
      {"reaching beyond the left guard band", {{-1.5f, 0, 0}, 0.8f}, VF_ISECT},
      {"empty", {{0, 0, 0}, -1}, VF_OUTSIDE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, context->classifySphere(c.sphere)) << c.name;
  // The radius grows with the accumulated scale.
  context->_stack.scale(2);
  EXPECT_EQ(GB_INSIDE, context->classifySphere({{0, 0, 0}, 0.6f}));
}

// Each face alone decides: a sphere beyond it, touching it, reaching past its
// guard plane (near and far have none) and just inside it, whichever of the
// planes tested together it is.
TEST_F(CullingTest, EveryPlaneDecidesAlone) {
  const ePoint3 outward[6] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    const ePoint3 beyond = outward[i] * 1.5f;
    EXPECT_EQ(VF_OUTSIDE, context->classifySphere({beyond, 0.49f})) << i;
    EXPECT_EQ(GB_INSIDE, context->classifySphere({beyond, 0.5f})) << i;
    EXPECT_EQ(i < 4 ? VF_ISECT : GB_INSIDE, context->classifySphere({beyond, 0.8f})) << i;
    EXPECT_EQ(VF_INSIDE, context->classifySphere({outward[i] * 0.4f, 0.59f})) << i;
    EXPECT_EQ(GB_INSIDE, context->classifySphere({outward[i] * 0.4f, 0.61f})) << i;
  }
  // A centre that is no number passes every plane.
  EXPECT_EQ(VF_INSIDE, context->classifySphere({{std::nanf(""), 0, 0}, 0.5f}));
}

TEST_F(CullingTest, Boxes) {
  context->_frustumClass = GB_INSIDE;
  struct Case {
    const char* name;
    eBox3 box;
    int32_t expected;
  } cases[] = {
      {"inside", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, VF_INSIDE},
      {"outside", {{2, 0, 0}, {3, 1, 1}}, VF_OUTSIDE},
      {"across the left plane inherits", {{-2, 0, 0}, {0, 0.5f, 0.5f}}, GB_INSIDE},
      {"across the near plane", {{0, 0, -2}, {0.5f, 0.5f, 0}}, VF_ISECT},
      {"across the far plane alone", {{0, 0, 0}, {0.5f, 0.5f, 2}}, VF_ISECT},
      {"empty", {{1, 0, 0}, {0, 0, 0}}, VF_OUTSIDE},
      // A corner on a plane is inside it.
      {"touching the right plane from inside", {{0.5f, 0, 0}, {1, 0.5f, 0.5f}}, VF_INSIDE},
      {"touching the right plane from outside", {{1, 0, 0}, {2, 0.5f, 0.5f}}, GB_INSIDE},
      {"just beyond the right plane", {{1.01f, 0, 0}, {2, 0.5f, 0.5f}}, VF_OUTSIDE},
      // The corners span the box whichever way round min and max are.
      {"min and max the wrong way round in y", {{0, 2, 0}, {0.5f, 0, 0.5f}}, GB_INSIDE},
      // No extent becomes infinite: the top plane still rejects it.
      {"the float range wide, above the top plane", {{-3e38f, 2, 0}, {3e38f, 3, 0.5f}}, VF_OUTSIDE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, context->classifyBox(c.box)) << c.name;
}

// Volumes are tested in their own space: the planes are carried through the
// stack top, a quarter turn about Z after a shift along X here, so eye x =
// 0.5 - local y and eye y = local x.
TEST_F(CullingTest, VolumesUnderATransformAreClassedWhereTheyEndUp) {
  context->_frustumClass = GB_INSIDE;
  context->_stack.translate({0.5f, 0, 0});
  context->_stack.rotate(eQuat(0, 0, -0.70710678f, 0.70710678f));
  const ePoint3 eye = context->_stack.topMatrix().transformPoint({0, -1.2f, 0});
  ASSERT_NEAR(1.7f, eye.x, 1e-5f);
  ASSERT_NEAR(0, eye.y, 1e-5f);
  const struct {
    const char* name;
    eBox3 box;
    int32_t expected;
  } boxes[] = {
      {"inside", {{0, -0.2f, -0.1f}, {0.2f, 0, 0.1f}}, VF_INSIDE},
      {"beyond the right plane", {{-0.1f, -1.3f, -0.1f}, {0.1f, -1.1f, 0.1f}}, VF_OUTSIDE},
      {"across the right plane", {{-0.1f, -0.6f, -0.1f}, {0.1f, -0.4f, 0.1f}}, GB_INSIDE},
      {"across the top plane", {{0.9f, 0, 0}, {1.1f, 0.1f, 0.1f}}, GB_INSIDE},
  };
  for (const auto& c : boxes) EXPECT_EQ(c.expected, context->classifyBox(c.box)) << c.name;
  EXPECT_EQ(VF_OUTSIDE, context->classifySphere({{0, -1.2f, 0}, 0.1f}));
  EXPECT_EQ(GB_INSIDE, context->classifySphere({{0, -0.5f, 0}, 0.1f}));
  EXPECT_EQ(VF_ISECT, context->classifySphere({{0, -1.2f, 0}, 1.6f}));
  EXPECT_EQ(VF_INSIDE, context->classifySphere({{0, 0.2f, 0}, 0.1f}));
}

// The planes carried into a matrix's space are kept while it stays the top:
// a change of the matrix between two volumes, a return to an enclosing
// transform and a change of the observer's planes each carry them anew.
TEST_F(CullingTest, ChangedMatricesAndPlanesAreUsedAtOnce) {
  context->_frustumClass = GB_INSIDE;
  const eBox3 box{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};
  const eSphere sphere{{0, 0, 0}, 0.1f};
  EXPECT_EQ(VF_INSIDE, context->classifyBox(box));
  context->_stack.translate({5, 0, 0});
  EXPECT_EQ(VF_OUTSIDE, context->classifyBox(box));
  EXPECT_EQ(VF_OUTSIDE, context->classifySphere(sphere));
  context->_stack.reset();
  EXPECT_EQ(VF_INSIDE, context->classifySphere(sphere));

  // A child's transforms, then its sibling's.
  context->_stack.push();
  context->_stack.translate({0, 5, 0});
  EXPECT_EQ(VF_OUTSIDE, context->classifyBox(box));
  context->_stack.pop();
  EXPECT_EQ(VF_INSIDE, context->classifyBox(box));
  context->_stack.push();
  context->_stack.translate({0, 1, 0});
  EXPECT_EQ(GB_INSIDE, context->classifyBox(box));
  context->_stack.pop();

  // Planes written by hand, then another observer.
  observer->_frustum[eObserver::P_LEFT].w = -0.5f;
  observer->planesChanged();
  EXPECT_EQ(VF_OUTSIDE, context->classifyBox(box));
  eRef<eObserver> wide = new eObserver;
  for (int i = 0; i < 6; ++i) wide->_frustum[i] = {0, 0, 0, 1};
  context->_observer = wide;
  EXPECT_EQ(VF_INSIDE, context->classifyBox(box));
  context->_observer = observer;
}

TEST_F(CullingTest, MirroredTransformCullsFrontFaces) {
  eRef<eTransform> mirrored = new eTransform, plain = new eTransform;
  mirrored->_world = eSRP{eQuat::identity(), ePoint3(), -1};
  plain->_world = eSRP::identity();
  GLint face = 0;
  context->setTransform(mirrored);
  context->loadTransform();
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  EXPECT_EQ(GL_FRONT, face);
  EXPECT_EQ(1, context->_transformLoads);
  context->loadTransform();  // already loaded
  EXPECT_EQ(1, context->_transformLoads);
  context->setTransform(plain);
  context->loadTransform();
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  EXPECT_EQ(GL_BACK, face);
  context->setTransform(nullptr);
}

}  // namespace
