#pragma once
// A current scene and a draw context over the test window: for drawing, and
// for modifiers that read the scene's time and the context's frame number.
#include "render/DrawContext.h"
#include "tests/scene/scene_support.h"
#include "tests/support/gl/GlWindow.h"

class SceneDrawTest : public SceneTest {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    context->_frustumClass = VF_INSIDE;
    scene = new eScene;
  }
  void TearDown() override {
    scene = nullptr;
    SceneTest::TearDown();
  }
  eRef<eDrawContext> context;
  eRef<eScene> scene;
};
