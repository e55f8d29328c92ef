#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// The observer drawn as the debug pass draws it: its transform on the stack,
// current in the draw context.
class ObserverDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin(160, 120);
    context = new eDrawContext;
    observer = new eObserver(ePoint3(0, 0, 0), 0);
  }
  void TearDown() override {
    for (int key : {'I', 'G', 'N'}) setDebugKeyCount(key, 0);
    context->_observer = nullptr;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }
  // A frame seen through `viewer`, then the observer's own drawing.
  int drawnPixels(eObserver* viewer, bool whiteBackground = false) {
    glwin::begin(160, 120);
    if (whiteBackground) {
      glClearColor(1, 1, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    context->_observer = viewer;
    context->_stack.reset();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    viewer->apply();
    glMatrixMode(GL_MODELVIEW);
    context->invalidateTransform();
    context->setTransform(observer);
    context->_stack.push();
    observer->applyTransform(context->_stack);
    observer->innerDraw(*context);
    context->_stack.pop();
    context->setTransform(nullptr);
    return glwin::litPixels();
  }
  eRef<eDrawContext> context;
  eRef<eObserver> observer;
};

TEST_F(ObserverDrawTest, FrustumShowsFromBehindOnlyForTheCurrentObserver) {
  EXPECT_EQ(0, drawnPixels(observer));  // no debug key
  setDebugKeyCount('I', 1);
  const int withGuardBand = drawnPixels(observer);
  EXPECT_GT(withGuardBand, 100);
  setDebugKeyCount('N', 1);
  EXPECT_LT(drawnPixels(observer), withGuardBand);
  // Another observer is the current one: this one draws nothing.
  eRef<eObserver> other = new eObserver(ePoint3(0, -1000, 0), 0);
  EXPECT_EQ(0, drawnPixels(other));
}

TEST_F(ObserverDrawTest, OrthographicGridLiesInTheWorldPlaneXZero) {
  // Looking along +X at the plane x = 0 from x = -500.
  observer->setOrtho(-200, 200, -200, 200);
  observer->setAngles(0, 90);
  observer->setLocal(eSRP{observer->getLocal().rotation, {-500, 0, 0}, 1});
  setDebugKeyCount('G', 1);
  const int white = 160 * 120;
  const int lit = drawnPixels(observer, true);
  // Black lines every 10 units across the whole view.
  EXPECT_LT(lit, white * 9 / 10);
  EXPECT_GT(lit, white / 4);
}

}  // namespace
