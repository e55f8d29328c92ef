#pragma once
// A level-actor fixture that draws the HUD overlay into a test window and
// reads it back: window y = 479 - overlay y on the 640 x 480 overlay.
#include <GL/gl.h>

#include "core/lang/Ref.h"
#include "render/DrawContext.h"
#include "scene/Node.h"
#include "tests/support/gl/GlWindow.h"

template <class Base>
class OverlayDrawTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
  }
  void TearDown() override {
    glDepthFunc(GL_LEQUAL);
    context = nullptr;
    Base::TearDown();
  }
  // The overlay's opaque, then its blended pass, as the scene draws it.
  void drawOverlay() {
    glClear(GL_COLOR_BUFFER_BIT);
    for (uint32_t pass : {NF_PASS1, NF_PASS2}) {
      context->_passMask = pass | NF_VISIBLE | NF_ENABLED;
      context->_frustumClass = VF_INSIDE;
      this->overlay->outerDraw(*context);
    }
  }
  static uint32_t at(int x, int y) { return glwin::pixel(x, 479 - y); }

  eRef<eDrawContext> context;
};
