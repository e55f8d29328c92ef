#pragma once
// The program run as a player starts it, headless under the test display:
// the shared fixture of the program-run tests (a fresh player's folders,
// the run and its wait, its output and screenshots, the scripted keys).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "tests/support/hang_limit.h"
#include "tests/support/search_folders.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/LoadingMarks.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"

// Last: the X headers define words such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// What a window manager does for a new window: keys and focus go to the
// window under the pointer, which is at the centre of the screen, where the
// program's window opens.
inline void pointAtTheScreenCentre() {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const int screen = DefaultScreen(display);
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) / 2,
               DisplayHeight(display, screen) / 2);
  XCloseDisplay(display);
}

// The page's texts at a frame of the log: what follows " items".
inline std::string loggedPage(const std::string& log, int32_t frame) {
  std::istringstream lines(log);
  const std::string head = "frame " + std::to_string(frame) + " ";
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, head.size(), head) != 0) continue;
    const size_t at = line.find(" items ");
    return at == std::string::npos ? std::string() : line.substr(at + 7);
  }
  return "no frame " + std::to_string(frame);
}

// A window may close between the tree query and the name fetch (the
// program's own windows come and go while it starts); Xlib's default handler
// would end the test process on the BadWindow that follows. Such a window is
// simply not the one searched for.
inline int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The first window below root with the name, or 0.
inline Window findWindow(Display* display, Window root, const char* name) {
  char* own = nullptr;
  const bool found = XFetchName(display, root, &own) && own && std::strcmp(own, name) == 0;
  if (own) XFree(own);
  if (found) return root;
  Window parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Window hit = 0;
  for (unsigned int i = 0; i < count && !hit; ++i) hit = findWindow(display, children[i], name);
  if (children) XFree(children);
  return hit;
}

// The title of the program's fatal-error box.
inline constexpr const char* kFatalBox = "ZIB2 Error";

inline bool fatalBoxShown() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const bool shown = findWindow(display, DefaultRootWindow(display), kFatalBox) != 0;
  XCloseDisplay(display);
  return shown;
}

// The word after a field's name (" NAME WORD"), empty without the field.
inline std::string wordAfter(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + " ");
  if (at == std::string::npos) return "";
  std::istringstream words(line.substr(at + name.size() + 2));
  std::string word;
  words >> word;
  return word;
}

// Whether text ends with end: a program's last words.
inline bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Asks a window to close the way a window manager does.
inline void askWindowToClose(Display* display, Window window) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &close);
  XFlush(display);
}

// The program's fatal-error box once it shows (within the hang limit), or 0.
inline Window awaitFatalBox(Display* display) {
  Window box = 0;
  waitUntil([&] { return (box = findWindow(display, DefaultRootWindow(display), kFatalBox)) != 0; },
            std::chrono::milliseconds(100));
  return box;
}

// The exit code of a started program that is left to end by itself (its box
// closed); -1 when it ended otherwise, or not within the hang limit (killed).
inline int awaitExitCode(pid_t pid) {
  int status = 0;
  if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::milliseconds(100))) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GameFlowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    XSetErrorHandler(ignoreXError);
    ASSERT_TRUE(folders.enter("demo-run"));
    root = folders.root();
    // A new player: home, settings, data and the run-time folder of their own.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "run").c_str(), 1);
    // No accessibility bridge for the dialog: its state is never freed.
    setenv("NO_AT_BRIDGE", "1", 1);
    std::filesystem::create_directories(root + "settings");
    std::filesystem::create_directories(root + "run");
    // The dialog's stored choice: 800 x 600 in a window.
    std::ofstream(root + "settings/Zib2.conf")
        << "languageID=en\nresolutionWidth=800\nresolutionHeight=600\nresolutionFullscreen=0\n";
    // The course runs play the meadow first: the tables of the two courses
    // in the player's save folder, which the game reads before its own.
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini", demo::argumentFile(kCourseTable)));
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "items.ini", demo::argumentFile("+items:\"meadow:10\"\n")));
  }
  static constexpr const char* kCourseTable = "+level:\"meadow\"\n+level:\"orchard\"\n";
  // The runs of the game's own table: the hub first.
  void useTheGamesTable() {
    std::filesystem::remove(saveFolder() + "levels.ini");
    std::filesystem::remove(saveFolder() + "items.ini");
  }
  std::string saveFolder() const { return root + "data/Zib - Quenby 2/"; }
  // The runs of one level alone: the table of that level and its medal
  // count in the player's save folder, so the level starts at once.
  void playAlone(const std::string& level, int medals) {
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini", demo::argumentFile("+level:\"" + level + "\"\n")));
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "items.ini",
                                     demo::argumentFile("+items:\"" + level + ":" + std::to_string(medals) + "\"\n")));
  }
  void TearDown() override { folders.leave(); }

  // Starts the program with its standard output in root/name (and its
  // standard error in root/name.err), in the working folder root/work.
  pid_t start(const std::vector<std::string>& arguments, const std::string& name) {
    std::vector<std::string> texts = arguments;
    texts.insert(texts.begin(), ZIB2_PROGRAM);
    std::filesystem::create_directories(root + "work");
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open((root + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      const int err = open((root + name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      if (chdir((root + "work").c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      for (std::string& t : texts) argv.push_back(t.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  // Its exit code, or -1 when it did not exit normally. The start-up
  // dialog takes the focus while it is shown; once the program's window is
  // being made, the focus is given back to the window under the pointer. A
  // program that shows its fatal-error box or runs longer than runLimit
  // waits for somebody: it is ended, and the test fails. The limit only
  // catches a hang: a sanitized run beside builds on two cores is slow.
  int runLimit = 6000;  // tenths of a second
  int finish(pid_t pid, const std::string& name) {
    int status = 0;
    for (int tick = 0;; ++tick) {
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid) break;
      if (ended < 0) return -1;
      if (output(name).find("window;") != std::string::npos) pointAtTheScreenCentre();
      const bool boxed = fatalBoxShown();
      if (boxed || tick == runLimit) {
        ADD_FAILURE() << (boxed ? "a fatal-error box waits" : "no end in time") << "\n" << output(name)
                      << output(name + ".err");
        kill(pid, SIGKILL);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int run(const std::vector<std::string>& arguments, const std::string& name) {
    return finish(start(arguments, name), name);
  }
  // A run whose keyboard is the key script: the setting is the test's only
  // while the program runs. Under it every frame lasts 1/30 s of game time
  // and logs the hero, so the pictures are the same in every run.
  int runWithKeys(const std::string& script, const std::vector<std::string>& arguments, const std::string& name) {
    std::ofstream(root + name + ".keys") << script;
    setenv("ZIB2_INPUT_SCRIPT", (root + name + ".keys").c_str(), 1);
    const int code = run(arguments, name);
    unsetenv("ZIB2_INPUT_SCRIPT");
    return code;
  }
  // The same run for every test of the process that asks for it: the first
  // plays it, the others get its exit code and the files it left in the
  // test's folder (its output, its screenshots), written into their own. A
  // start of the program under the sanitizers costs more than most checks.
  int runWithKeysOnce(const std::string& script, const std::vector<std::string>& arguments, const std::string& name) {
    struct Played {
      int code = 0;
      std::map<std::string, std::string> files;
    };
    static std::map<std::string, Played> played;
    // The arguments without this test's folder, which each test's differs in.
    std::string key = script + '\n' + name;
    for (std::string a : arguments) {
      for (size_t at; (at = a.find(root)) != std::string::npos;) a.replace(at, root.size(), "/");
      key += '\n' + a;
    }
    const auto kept = played.find(key);
    if (kept != played.end()) {
      for (const auto& [file, bytes] : kept->second.files) std::ofstream(root + file, std::ios::binary) << bytes;
      return kept->second.code;
    }
    Played run{runWithKeys(script, arguments, name), {}};
    for (const auto& entry : std::filesystem::directory_iterator(root))
      if (entry.is_regular_file()) run.files[entry.path().filename()] = readTestFile(entry.path());
    played[key] = run;
    return run.code;
  }
  // The first presented frame the frame log shows the level's hero in, 0
  // when none.
  int firstLevelFrame(const std::string& name) {
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d hero ", &frame) == 1) return frame;
    }
    return 0;
  }
  // What a program that cannot open the display says last.
  static constexpr const char* kNoDisplay = "zib2: the start-up dialog cannot open the display.\n";
  std::string output(const std::string& name) { return readTestFile(root + name); }
  // The frame log: each presented frame's line by frame number.
  std::map<int, std::string> frames(const std::string& name) {
    std::map<int, std::string> lines;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d ", &frame) == 1) lines[frame] = line;
    }
    return lines;
  }
  // The first frame whose line holds the text, or 0.
  static int firstFrame(const std::map<int, std::string>& lines, const std::string& text) {
    for (const auto& [frame, line] : lines)
      if (line.find(text) != std::string::npos) return frame;
    return 0;
  }

  // The screenshot as the engine reads it: from the search path. A missing
  // one fails the test as a 1 x 1 picture, whose size the callers check,
  // rather than ending it with the reader's exception.
  eRef<eBitmap> shot(const std::string& name) {
    if (!std::filesystem::exists(root + name)) {
      ADD_FAILURE() << "no screenshot " << root << name;
      return new eBitmap(1, 1, eBitmap::RGBA8);
    }
    return tgaLoad(name.c_str());
  }

  SearchFolders folders;
  std::string root;
};

inline uint32_t pixel(const eBitmap* b, int32_t x, int32_t y) {
  uint32_t c = 0;
  std::memcpy(&c, b->_pixels + (size_t(y) * size_t(b->_paddedWidth) + size_t(x)) * 4, 4);
  return c & 0xFFFFFF;
}
inline int channel(uint32_t c, int k) { return int(c >> (8 * k) & 0xFF); }

// Runs played by key scripts, with the player's save folder.
class GameFlowKeys : public GameFlowRun {};

// Brightness of a pixel, 0 to 765.
inline int brightness(uint32_t c) { return channel(c, 0) + channel(c, 1) + channel(c, 2); }

// The black cinema curtain's rows at the top (from row 0) or at the bottom
// (up from the last row) of a screenshot, at both its sides, clear of the
// story writer's lines and icon; 0 without one.
inline int curtainRows(const eBitmap* shot, bool top) {
  int rows = 0;
  for (int32_t k = 0; k < shot->_height; ++k) {
    const int32_t y = top ? k : shot->_height - 1 - k;
    if (brightness(pixel(shot, shot->_width - 5, y)) > 30 || brightness(pixel(shot, 5, y)) > 30) break;
    ++rows;
  }
  return rows;
}

// The marks of its level's place in the table that a loading screen's
// picture shows (tools/LoadingMarks.h): the picture is drawn 640 units wide
// and 320 high from (H - 355) / 2 down a screen 640 units wide and H high. A
// mark is read inside its edges, which the picture's filtering blends, and
// counts when most of it is light.
inline int32_t loadingPlaceMarks(const eBitmap* screen) {
  const float scale = float(screen->_width) / 512, top = (float(screen->_height) - 355 * scale * 512 / 640) / 2;
  int32_t marks = 0;
  for (int32_t k = 0; k < demo::kMarkSlots; ++k) {
    const int32_t left = demo::kMarkLeft + k * demo::kMarkPitch;
    const int32_t x0 = int32_t(float(left + 2) * scale), x1 = int32_t(float(left + demo::kMarkWidth - 2) * scale);
    const int32_t y0 = int32_t(top + float(demo::kMarkTop + 2) * scale);
    const int32_t y1 = int32_t(top + float(demo::kMarkTop + demo::kMarkHeight - 2) * scale);
    int32_t light = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t p = pixel(screen, x, y);
        light += std::min({channel(p, 0), channel(p, 1), channel(p, 2)}) > 180;
      }
    marks += light * 2 > (x1 - x0) * (y1 - y0);
  }
  return marks;
}
