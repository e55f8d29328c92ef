// The program over damaged files in the player's folders and under a closed
// window: a damaged key.ini, a level pack without the player's language and
// one whose body is garbage or has one byte changed are kept aside and the
// game plays; a settings file that is not valid takes its defaults without a
// box; a window closed by the window manager ends the game with its save
// written, and a second start while one runs says why it ends. Read back from
// the frame log, standard error and the save folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

  // The bytes as the save folder's hub.PAK, then 40 frames of the hub: the
  // copy goes aside with one line saying why, and the game's own pack plays.
  void expectTheHubFromItsOwnPack(const std::string& bytes, const std::string& why) {
    std::filesystem::create_directories(saveFolder());
    std::ofstream(saveFolder() + "hub.PAK", std::ios::binary) << bytes;
    ASSERT_EQ(runWithKeys("1\n", {"-dialog=accept", "-frames=40"}, "hub"), 0) << output("hub") << output("hub.err");
    EXPECT_NE(output("hub.err").find(saveFolder() + "hub.PAK is damaged (" + why + "); it is kept as " +
                                     saveFolder() + "hub.PAK.damaged, and the game's own pack is read.\n"),
              std::string::npos)
        << output("hub.err");
    EXPECT_TRUE(std::filesystem::exists(saveFolder() + "hub.PAK.damaged"));
    EXPECT_FALSE(std::filesystem::exists(saveFolder() + "hub.PAK"));
    const std::map<int, std::string> lines = frames("hub");
    ASSERT_EQ(lines.size(), 40u) << output("hub");
    EXPECT_NE(lines.at(39).find(" level hub "), std::string::npos) << lines.at(39);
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

// A copy of the hub's pack whose header and sizes are right but whose body
// is garbage: it goes aside at the level's start, and the game's own is read.
TEST_F(SavesRun, AHubPackWithAGarbageBodyIsKeptAsideAndTheHubPlays) {
  useTheGamesTable();
  const std::string media = std::filesystem::path(ZIB2_PROGRAM).parent_path().string() + "/media/hub.PAK";
  std::string bytes = readTestFile(media);
  ASSERT_GT(bytes.size(), 128u) << media;
  for (size_t i = 128; i < bytes.size(); ++i) bytes[i] = char(0xA5 + i * 37);
  expectTheHubFromItsOwnPack(bytes, "no item begins at byte 128");
}

// A copy of the hub's pack with one byte changed, its headers and sizes
// whole: in an item's name (the load would not find the item) or in an
// archive's data. Its check sums tell: it goes aside at the level's start,
// and the game's own is read.
TEST_F(SavesRun, AHubPackWithOneByteChangedIsKeptAsideAndTheHubPlays) {
  useTheGamesTable();
  const std::string media = std::filesystem::path(ZIB2_PROGRAM).parent_path().string() + "/media/hub.PAK";
  const std::string whole = readTestFile(media);
  // The hub's pack has no common part: its English section's items start at 128.
  size_t at = 128;
  const auto nameAt = [&](size_t item) {
    return std::string(whole.data() + item + 16, strnlen(whole.data() + item + 16, 112));
  };
  while (at + 128 <= whole.size() && nameAt(at) != "menu/compiled/levels_level2_bmp.em") {
    ASSERT_EQ(whole.substr(at, 4), "item") << at;
    uint32_t size = 0;
    std::memcpy(&size, whole.data() + at + 4, 4);
    at += 128 + (size + 127) / 128 * 128;
  }
  ASSERT_LT(at + 128, whole.size()) << "no levels_level2_bmp.em in " << media;
  const struct {
    const char* what;
    size_t byte;
  } rows[] = {{"a byte of an item's name", at + 16 + 5}, {"a byte of an archive's data", at + 128 + 40}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(saveFolder());
    std::string bytes = whole;
    bytes[row.byte] = char(bytes[row.byte] ^ 0x20);
    expectTheHubFromItsOwnPack(bytes, "its item at byte " + std::to_string(at) + " does not hold its check sum");
  }
}

// Whatever stands in the settings file's place, each value that is not valid
// takes its default with one line on standard error, no box waits, and the
// game plays. The test display's desktop is 1024 x 768.
TEST_F(SavesRun, EveryInvalidSettingsFileTakesItsDefaultsWithOneLineEachAndTheGamePlays) {
  const std::string conf = root + "settings/Zib2.conf";
  const struct {
    const char* what;
    std::string file;  // "/" for a folder in its place
    std::vector<std::string> said;
  } cases[] = {
      // Each value's boundaries are the reader's own test's.
      {"values", "languageID=xx\nresolutionWidth=2147483648\nresolutionHeight=wide\nresolutionFullscreen=-1\n",
       {conf + ": languageID is no language of the game; it is taken as en.",
        conf + ": resolutionWidth is no whole number from 1 to 16384; it is taken as 1024.",
        conf + ": resolutionHeight is no whole number from 1 to 16384; it is taken as 768.",
        conf + ": resolutionFullscreen is neither 0 nor 1; it is taken as 1."}},
      // A line that is not text costs only itself.
      {"binary", std::string("BRIX\0\x01\xFF\xFE" "resolutionWidth=800\n", 28),
       {conf + ": line 1 is not text; it is ignored."}},
      {"empty", "", {conf + " is empty; every setting takes its default."}},
      // The choice confirmed cannot replace a folder: said once, though the
      // exit tries again.
      {"folder", "/",
       {conf + " is a folder; every setting takes its default.",
        conf + " cannot be written (Is a directory); the settings are not saved."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(conf);
    if (c.file == "/")
      std::filesystem::create_directories(conf);
    else
      std::ofstream(conf, std::ios::binary) << c.file;
    const std::string name = std::string("conf-") + c.what;
    ASSERT_EQ(runWithKeys("1\n", {"-dialog=accept", "-frames=40"}, name), 0) << output(name) << output(name + ".err");
    std::vector<std::string> said;
    std::istringstream err(output(name + ".err"));
    for (std::string line; std::getline(err, line);)
      if (line.find(conf) != std::string::npos) said.push_back(line);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(frames(name).size(), 40u) << output(name);
  }
}

// The shown top-level windows of the title (the start-up dialog's, of the
// same title, stays hidden under "-dialog=accept").
std::vector<Window> shownWindows(Display* display, const char* title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return {};
  std::vector<Window> shown;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (const Window hit = findWindow(display, children[i], title)) shown.push_back(hit);
  }
  if (children) XFree(children);
  return shown;
}

// Sends the window manager's close request to the game's window.
bool askToClose() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const std::vector<Window> windows = shownWindows(display, "Zib - Quenby 2");
  if (!windows.empty()) askWindowToClose(display, windows[0]);
  XCloseDisplay(display);
  return !windows.empty();
}

TEST_F(SavesRun, ClosingTheWindowEndsTheGameWithItsSaveAndASecondStartSaysWhy) {
  // The orchard, level 2, through the level key: leaving it is saved.
  std::ofstream(root + "first.keys") << "3 " << kLevelKey << "\n4\n";
  setenv("ZIB2_INPUT_SCRIPT", (root + "first.keys").c_str(), 1);
  const pid_t first = start({"-dialog=accept"}, "first");
  unsetenv("ZIB2_INPUT_SCRIPT");
  ASSERT_TRUE(waitUntil(
      [&] {
        if (output("first").find("window;") != std::string::npos) pointAtTheScreenCentre();
        return output("first").find("frame 30 ") != std::string::npos;
      },
      std::chrono::milliseconds(100)))
      << "the first game logged no frame 30 within the hang limit\n"
      << output("first") << output("first.err");
  EXPECT_NE(output("first").find(" level orchard "), std::string::npos);

  // A second start while the first runs, with the start-up dialog to show:
  // before the dialog opens (under the running game, where nobody would see
  // it), the fatal-error box and standard error say why it ends.
  const pid_t second = start({}, "second");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window box = awaitFatalBox(display);
  if (!box) kill(second, SIGKILL);
  ASSERT_NE(box, 0u) << output("second") << output("second.err");
  EXPECT_EQ(shownWindows(display, "Zib - Quenby 2").size(), 1u) << "the first game's window alone";
  askWindowToClose(display, box);
  XCloseDisplay(display);
  EXPECT_EQ(awaitExitCode(second), 1) << output("second");
  EXPECT_TRUE(endsWith(output("second.err"), "Zib - Quenby 2 is already running (process " + std::to_string(first) +
                                                 " holds " + root + "run/Zib - Quenby 2.lock); this start ends.\n"))
      << output("second.err");
  EXPECT_EQ(output("second").find("window;"), std::string::npos) << output("second");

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
