// The program over damaged files in the player's save folder and under a
// closed window: a damaged key.ini and a level pack without the player's
// language are kept aside and the game plays; a window closed by the window
// manager ends the game with its save written, and a second start while one
// runs says why it ends. Read back from the frame log, standard error and the
// save folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/zib2/demo_run_fixture.h"

namespace {

constexpr int kSpace = 57, kLevelKey = 50;

class SavesRun : public GameFlowRun {
 protected:
  // The media folder's copy of a pack, its first section's tag changed to
  // one no language has: a pack without the player's language.
  void putPackWithoutEnglish(const std::string& name) {
    const std::string media = std::filesystem::path(ZIB2_PROGRAM).parent_path().string() + "/media/" + name;
    std::string bytes = readTestFile(media);
    ASSERT_GT(bytes.size(), 128u) << media;
    ASSERT_EQ(bytes.substr(64, 2), "en");
    bytes.replace(64, 2, "xx");
    std::filesystem::create_directories(saveFolder());
    std::ofstream(saveFolder() + name, std::ios::binary) << bytes;
  }
};

TEST_F(SavesRun, ADamagedKeyIniAndAPackWithoutTheLanguageAreKeptAsideAndTheGamePlays) {
  std::filesystem::create_directories(saveFolder());
  std::ofstream(saveFolder() + "key.ini") << "[qwerty]\nKF_JUMP_key = x1\n";
  putPackWithoutEnglish("meadow.PAK");
  // The default jump key, space, on frame 20.
  ASSERT_EQ(runWithKeys("20 " + std::to_string(kSpace) + "\n21\n", {"-dialog=accept", "-frames=40"}, "damaged"), 0)
      << output("damaged") << output("damaged.err");
  const std::string said = output("damaged.err");
  EXPECT_NE(said.find(saveFolder() + "key.ini is damaged; it is kept as " + saveFolder() +
                      "key.ini.damaged, and the game starts with the default keys and volumes.\n"
                      "invalid number: KF_JUMP_key = x1\nin key.ini(2)\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(saveFolder() + "meadow.PAK is damaged (it has no section for the language 'en'); it is kept as " +
                      saveFolder() + "meadow.PAK.damaged, and the game's own pack is read.\n"),
            std::string::npos)
      << said;
  EXPECT_TRUE(std::filesystem::exists(saveFolder() + "key.ini.damaged"));
  EXPECT_TRUE(std::filesystem::exists(saveFolder() + "meadow.PAK.damaged"));
  EXPECT_FALSE(std::filesystem::exists(saveFolder() + "meadow.PAK"));
  const std::map<int, std::string> lines = frames("damaged");
  ASSERT_EQ(lines.size(), 40u) << output("damaged");
  EXPECT_NE(lines.at(19).find(" level meadow "), std::string::npos) << lines.at(19);
  const int jump = firstFrame(lines, " state Jump ");
  EXPECT_GE(jump, 20) << output("damaged");
  EXPECT_LE(jump, 22) << output("damaged");
}

// The shown top-level window of the title (the start-up dialog's, of the
// same title, stays hidden).
Window shownWindow(Display* display, const char* title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  Window hit = 0;
  for (unsigned int i = 0; i < count && !hit; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
      hit = findWindow(display, children[i], title);
  }
  if (children) XFree(children);
  return hit;
}

// Sends the window manager's close request to the game's window.
bool askToClose() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window window = shownWindow(display, "Zib - Quenby 2");
  if (window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return window != 0;
}

TEST_F(SavesRun, ClosingTheWindowEndsTheGameWithItsSaveAndASecondStartSaysWhy) {
  // The orchard, level 2, through the level key: leaving it is saved.
  std::ofstream(root + "first.keys") << "3 " << kLevelKey << "\n4\n";
  setenv("ZIB2_INPUT_SCRIPT", (root + "first.keys").c_str(), 1);
  const pid_t first = start({"-dialog=accept"}, "first");
  unsetenv("ZIB2_INPUT_SCRIPT");
  waitUntil(
      [&] {
        if (output("first").find("window;") != std::string::npos) pointAtTheScreenCentre();
        return output("first").find("frame 30 ") != std::string::npos;
      },
      std::chrono::milliseconds(100));
  ASSERT_NE(output("first").find("frame 30 "), std::string::npos) << output("first") << output("first.err");
  EXPECT_NE(output("first").find(" level orchard "), std::string::npos);

  // A second start while the first runs ends, saying why.
  EXPECT_EQ(run({"-dialog=accept"}, "second"), 1) << output("second");
  EXPECT_NE(output("second.err").find("Zib - Quenby 2 is already running (process " + std::to_string(first) +
                                      " holds " + root + "run/Zib - Quenby 2.lock); this start ends.\n"),
            std::string::npos)
      << output("second.err");

  ASSERT_TRUE(askToClose());
  int status = 0;
  pid_t ended = 0;
  waitUntil([&] { return (ended = waitpid(first, &status, WNOHANG)) != 0; }, std::chrono::milliseconds(20));
  if (ended == 0) kill(first, SIGKILL);
  ASSERT_EQ(ended, first) << output("first");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << output("first.err");
  const std::string text = output("first");
  EXPECT_NE(text.find("BGN: saveGame( 0 / ZIB2SG0_01_"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::exists(saveFolder() + "remote/Zib2.SG"));
}

}  // namespace
