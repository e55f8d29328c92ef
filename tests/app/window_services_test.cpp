/*
 * Checks the window services against a live GL test window. Reshaping stores a size of at least
 * one pixel in each direction and sets the viewport and aspect ratio from it. Clearing the frame
 * writes colour and depth but masks out alpha. The Alt-F4 message reaches only an application
 * object that is currently registered. A quit request makes the next displayed frame throw the
 * main-loop break. Each test puts back the shared state it changes (the window size, the colour
 * mask, the application pointer, quitFlag).
 */
#include "app/WindowServices.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/GlutShell.h"
#include "core/lang/Msg.h"
#include "tests/support/gl/GlWindow.h"

namespace {

TEST(WindowServicesTest, ReshapeKeepsAtLeastOnePixel) {
  glwin::begin();
  struct Case {
    int w, h, storedW, storedH;
  } cases[] = {{320, 200, 320, 200}, {0, 0, 1, 1}, {-7, 48, 1, 48}, {40, 0, 40, 1}};
  for (const Case& c : cases) {
    onReshape(c.w, c.h);
    EXPECT_EQ(c.storedW, getWindowWidth()) << c.w;
    EXPECT_EQ(c.storedH, getWindowHeight()) << c.h;
    EXPECT_FLOAT_EQ(float(c.storedW) / float(c.storedH), getAspectRatio());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(c.storedW, viewport[2]);
    EXPECT_EQ(c.storedH, viewport[3]);
  }
  // A second begin puts the window back to glwin::kSize, so the last case's 40 x 1 does not carry
  // into later tests.
  glwin::begin();
  EXPECT_EQ(glwin::kSize, getWindowWidth());
}

TEST(WindowServicesTest, ClearFrameLeavesAlphaUnwritten) {
  glwin::begin();
  // Opening all four channels first shows that clearFrame itself closes alpha, rather than finding
  // it already closed.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Depth writes are switched off here so the check further down can show that clearFrame turns
  // them back on.
  glDepthMask(GL_FALSE);
  clearFrame(1, 0, 1);
  // The clear colour red 1, green 0, blue 1 reads back as 0xFF00FF at the centre pixel.
  EXPECT_EQ(0xFF00FFu, glwin::centre());
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
  EXPECT_FALSE(mask[3]);
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  EXPECT_TRUE(depthMask);
  float clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  // The alpha clear value is still set to 127/255 even though alpha is masked from writing.
  EXPECT_FLOAT_EQ(127.0f / 255.0f, clear[3]);
  // Restores the alpha write that clearFrame left closed.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Records what reaches it.
class CallbackReceiver : public eObject {
 public:
  int32_t handleMessage(eMsg* message) override {
    names.push_back(message->getName().c_str());
    senders.push_back(message->_sender);
    return 1;
  }
  std::vector<std::string> names;
  std::vector<eObject*> senders;
};

TEST(WindowServicesTest, AltF4ReachesTheApplicationOnly) {
  // With no application registered, sendAltF4 has to return quietly.
  setApplication(nullptr);
  sendAltF4();  // before the main loop: nobody to tell
  CallbackReceiver application;
  setApplication(&application);
  sendAltF4();
  setApplication(nullptr);
  ASSERT_EQ(1u, application.names.size());
  EXPECT_EQ("altF4", application.names[0]);
  // The message carries the application itself as its sender.
  EXPECT_EQ(&application, application.senders[0]);
  // Once the application is unregistered, the message reaches no one and the count stays at 1.
  sendAltF4();
  EXPECT_EQ(1u, application.names.size());
}

// Asked to quit, the shell's next frame ends the main loop.
TEST(WindowServicesTest, RequestQuitEndsTheLoopAtTheNextFrame) {
  // displayFrame throws GLUTBreakMainLoopException only while quitFlag is set. The flag is cleared
  // before and after so other tests run unaffected.
  quitFlag = false;
  EXPECT_NO_THROW(displayFrame());
  requestQuit();
  EXPECT_THROW(displayFrame(), GLUTBreakMainLoopException);
  quitFlag = false;
}

}  // namespace
