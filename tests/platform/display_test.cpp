#include "platform/display.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "tests/support/hang_limit.h"

// After the test framework: Xlib's macros (None, Bool) would change its names.
#include <X11/Xlib.h>

namespace {

// The system's display is the X server of the test run (Xvfb), which now and
// then refuses a connection while it is busy: each question is asked again
// until the server answers.
template <class Ask>
bool askAgain(Ask ask) {
  return waitUntil(ask, std::chrono::milliseconds(20));
}

TEST(DisplayTest, DesktopIsOneOfTheScreensModes) {
  Display* x = nullptr;
  ASSERT_TRUE(askAgain([&] { return (x = XOpenDisplay(nullptr)) != nullptr; }))
      << "tests run with an X server";
  const int screen = DefaultScreen(x);
  const int width = DisplayWidth(x, screen), height = DisplayHeight(x, screen);
  const int depth = DefaultDepth(x, screen);
  XCloseDisplay(x);

  DisplaySetting desktop;
  ASSERT_TRUE(askAgain([&] { return displayService().desktopMode(desktop); }));
  EXPECT_EQ(desktop.width, width);
  EXPECT_EQ(desktop.height, height);
  if (depth == 24) {
    EXPECT_EQ(desktop.bitsPerPixel, 32);
  }
  std::vector<DisplaySetting> modes;
  ASSERT_TRUE(askAgain([&] { return !(modes = displayService().modes()).empty(); }));
  std::string listed;
  for (const DisplaySetting& m : modes)
    listed += std::to_string(m.width) + "x" + std::to_string(m.height) + "/" +
              std::to_string(m.bitsPerPixel) + "@" + std::to_string(m.refreshRate) + " ";
  EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [&](const DisplaySetting& m) {
    return m.width == width && m.height == height && m.bitsPerPixel == desktop.bitsPerPixel &&
           m.refreshRate == desktop.refreshRate;
  })) << "desktop " << width << "x" << height << "@" << desktop.refreshRate << " modes " << listed;
  for (size_t i = 0; i < modes.size(); ++i)
    for (size_t j = i + 1; j < modes.size(); ++j)
      EXPECT_FALSE(modes[i].width == modes[j].width && modes[i].height == modes[j].height &&
                   modes[i].refreshRate == modes[j].refreshRate)
          << "mode " << i << " repeated";
}

TEST(DisplayTest, NoServerNoModes) {
  const char* name = getenv("DISPLAY");
  const std::string saved = name ? name : "";
  setenv("DISPLAY", ":9999", 1);
  DisplaySetting desktop{1, 2, 3, 4};
  EXPECT_FALSE(displayService().desktopMode(desktop));
  EXPECT_EQ(desktop.width, 1);
  EXPECT_TRUE(displayService().modes().empty());
  EXPECT_FALSE(displayService().changeMode({640, 480, 32, 60}));
  GammaRamp ramp;
  EXPECT_FALSE(displayService().gammaRamp(ramp));
  EXPECT_FALSE(displayService().setGammaRamp(ramp));
  setenv("DISPLAY", saved.c_str(), 1);
}

TEST(DisplayTest, TheScreenSwitchesOnlyToAModeOfItsOwn) {
  DisplaySetting desktop;
  ASSERT_TRUE(askAgain([&] { return displayService().desktopMode(desktop); }));
  EXPECT_FALSE(displayService().changeMode({desktop.width + 3, desktop.height + 1, 32, 0}));
  // The mode it is in is one of its own, at any rate or at its own.
  EXPECT_TRUE(askAgain([&] { return displayService().changeMode({desktop.width, desktop.height, 32, 0}); }));
  EXPECT_TRUE(askAgain([&] { return displayService().changeMode(desktop); }));
  DisplaySetting after;
  ASSERT_TRUE(askAgain([&] { return displayService().desktopMode(after); }));
  EXPECT_EQ(after.width, desktop.width);
  EXPECT_EQ(after.height, desktop.height);
}

TEST(DisplayTest, TheRampIsSetOnlyWhereTheServerGivesOne) {
  // A virtual server has no ramp; a real one takes back the ramp it gave.
  GammaRamp ramp;
  if (displayService().gammaRamp(ramp)) {
    EXPECT_TRUE(displayService().setGammaRamp(ramp));
  } else {
    EXPECT_FALSE(displayService().setGammaRamp(ramp));
  }
}

TEST(DisplayTest, InstalledServiceIsAnsweredUntilRemoved) {
  ScriptedDisplay scripted;
  scripted.list = {{800, 600, 16, 70}};
  scripted.desktopReadable = false;
  setDisplayService(&scripted);
  DisplaySetting desktop;
  EXPECT_FALSE(displayService().desktopMode(desktop));
  ASSERT_EQ(displayService().modes().size(), 1u);
  EXPECT_EQ(displayService().modes()[0].bitsPerPixel, 16);
  setDisplayService(nullptr);
  EXPECT_NE(&displayService(), static_cast<DisplayService*>(&scripted));
}

}  // namespace
