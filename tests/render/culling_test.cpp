#include <gtest/gtest.h>

#include <GL/gl.h>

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
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, context->classifyBox(c.box)) << c.name;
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
