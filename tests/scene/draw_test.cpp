/*
 * Draws small trees into the test OpenGL window and checks the draw rules of outerDraw and
 * innerDraw: alpha inheritance, filtering by pass and flags, frustum classes, the transform stack,
 * pivots and collision-box display. Probe nodes log each frustum test they answer and each draw,
 * with the current alpha as a percentage. They also record the context's transform and element 12
 * of the top matrix, which the tests read as the x offset. Each test starts from a new context
 * whose mask is pass 1, visible and enabled, with an intersecting frustum class.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "collision/ALBox.h"
#include "render/DrawContext.h"
#include "scene/Pivot.h"
#include "scene_support.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Records what it is asked to draw, with the alpha in force, and answers the
// frustum test with a class the test sets.
class Probe : public eNode {
 public:
  Probe(const char* name, eGroup* parent, std::string* log) : eNode(eString(name), parent), log(log) {}
  void innerDraw(eDrawContext& ctx) override {
    *log += std::string(_name.c_str()) + "@" + std::to_string(int(currentAlpha * 100)) + " ";
    transform = ctx.getTransform();
    top = ctx._stack.top()[12];
  }
  int32_t frustumTest(eDrawContext&) override {
    *log += std::string("test:") + _name.c_str() + " ";
    return frustumClass;
  }
  std::string* log;
  int32_t frustumClass = VF_ISECT;
  eTransform* transform = nullptr;
  float top = 0;
};

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    ctx = new eDrawContext;
    ctx->_passMask = NF_PASS1 | NF_VISIBLE | NF_ENABLED;
    ctx->_frustumClass = VF_ISECT;
  }
  Probe* probe(const char* name, eGroup* parent) {
    Probe* p = new Probe(name, parent, &log);
    // Probes are put in pass 1 so the default context mask accepts them.
    p->setPassMask(NF_PASS1);
    return p;
  }
  eRef<eDrawContext> ctx;
  std::string log;
};

TEST_F(DrawTest, AlphasMultiplyAndArePutBack) {
  eRef<eGroup> g = new eGroup;
  g->setAlpha(0.5f);
  probe("half", g)->setAlpha(0.5f);
  probe("zero", g)->setAlpha(0);
  probe("full", g);
  g->outerDraw(*ctx);
  // Alphas multiply: 0.5 × 0.5 shows as 25 and 0.5 × 1 as 50. The zero-alpha probe is
  // frustum-tested but not drawn. Afterwards the global alpha and the diffuse alpha are both back
  // at 1.
  EXPECT_EQ(log, "test:half half@25 test:zero test:full full@50 ");
  EXPECT_EQ(currentAlpha, 1);
  EXPECT_EQ(currentDiffuse[3], 1);
}

TEST_F(DrawTest, GroupsDrawOnlyVisibleEnabledChildrenOfThePass) {
  eRef<eGroup> g = new eGroup;
  probe("drawn", g);
  probe("otherPass", g)->setPassMask(NF_PASS2);
  probe("hidden", g)->_flags &= ~NF_VISIBLE;
  probe("disabled", g)->_flags &= ~NF_ENABLED;
  probe("outside", g)->frustumClass = VF_OUTSIDE;
  probe("noVfc", g)->_flags |= NF_NO_VFC;
  g->innerDraw(*ctx);
  // Nodes of another pass, hidden nodes and disabled nodes are skipped before any test. An outside
  // node is tested but not drawn. An NF_NO_VFC node is drawn with no test.
  EXPECT_EQ(log, "test:drawn drawn@100 test:outside noVfc@100 ");
  log.clear();
  ctx->_passMask = NF_PASS1 | NF_VISIBLE;  // debug key 'v': disabled nodes too
  ctx->_frustumClass = VF_INSIDE;          // a parent fully inside: no tests
  g->innerDraw(*ctx);
  // Once NF_ENABLED is left out of the mask, disabled nodes are drawn. Under an inside class every
  // child is drawn without a test, and the context's class is unchanged.
  EXPECT_EQ(log, "drawn@100 disabled@100 outside@100 noVfc@100 ");
  EXPECT_EQ(ctx->_frustumClass, VF_INSIDE);
}

// Remembers the frustum class in force while it draws.
class ClassProbe : public eGroup {
 public:
  void innerDraw(eDrawContext& ctx) override { seen = ctx._frustumClass; }
  int32_t frustumTest(eDrawContext&) override { return GB_INSIDE; }
  int32_t seen = -1;
};

TEST_F(DrawTest, ChildrenDrawUnderTheirOwnClassAndTheParentsComesBack) {
  eRef<eGroup> g = new eGroup;
  ClassProbe* c = new ClassProbe;
  c->setPassMask(NF_PASS1);
  g->attachChild(c, -1);
  g->innerDraw(*ctx);
  // The child draws under the class it returned itself. The parent's VF_ISECT is back in force
  // once the child is done.
  EXPECT_EQ(c->seen, GB_INSIDE);
  EXPECT_EQ(ctx->_frustumClass, VF_ISECT);
}

TEST_F(DrawTest, TransformsPushTheirMatrixAndScaleZeroDrawsNothing) {
  eRef<eTransform> t = new eTransform;
  t->_local.position = ePoint3(7, 0, 0);
  Probe* p = probe("inside", t);
  p->_flags |= NF_NO_VFC;
  t->outerDraw(*ctx);
  EXPECT_EQ(p->transform, t.get());
  // The child sees t as the current transform, with its x offset of 7 on top of the stack. After
  // the draw the transform is null and the stack is at its base again.
  EXPECT_EQ(p->top, 7);
  EXPECT_EQ(ctx->getTransform(), nullptr);
  EXPECT_TRUE(ctx->_stack.atBase());
  log.clear();
  // With a scale of zero, nothing under the transform is drawn, not even a frustum test.
  t->_local.scale = 0;
  t->outerDraw(*ctx);
  EXPECT_EQ(log, "");
}

TEST_F(DrawTest, PivotsWithoutSRPInheritanceDrawInWorldSpace) {
  eRef<eTransform> outer = new eTransform;
  outer->_local.position = ePoint3(100, 0, 0);
  ePivot* p = new ePivot(eString("p"), outer);
  p->setPassMask(NF_PASS1);
  p->_flags |= NF_NO_VFC;
  p->_local.position = ePoint3(3, 0, 0);
  Probe* inner = probe("inner", p);
  inner->_flags |= NF_NO_VFC;
  outer->outerDraw(*ctx);
  // With inheritance, the pivot's 3 adds to the outer 100.
  EXPECT_EQ(inner->top, 103);
  p->_flags &= ~NF_SRP_INHERITANCE;
  outer->outerDraw(*ctx);
  // Without SRP inheritance the outer matrix is dropped and only the pivot's own 3 remains.
  EXPECT_EQ(inner->top, 3);
}

}  // namespace

namespace {

class BoxDrawTest : public DrawTest {
 protected:
  // Puts back the scene that was current when the fixture was built, in case the test's scene has
  // taken its place.
  void TearDown() override { eScene::setCurrent(_previous); }
  eScene* _previous = eScene::getCurrent();
};

TEST_F(BoxDrawTest, CollisionBoxesOfTheJKeyAreWireBoxes) {
  eRef<eScene> scene = new eScene;
  eNode* n = new eNode(eString("n"), scene);
  new eALBox(n, eBox3{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
  n->innerDraw(*ctx);
  // A collision box draws nothing while the J debug key is off.
  EXPECT_EQ(glwin::litPixels(), 0);
  DebugKeyScope j('J', 1);
  n->innerDraw(*ctx);
  EXPECT_GT(glwin::litPixels(), 0);
  // The box is flat and centred on the origin. An unlit centre pixel, with lit pixels elsewhere,
  // shows that only its edges were drawn.
  EXPECT_EQ(glwin::centre(), 0u) << "a wire box, not a filled one";
}

}  // namespace
