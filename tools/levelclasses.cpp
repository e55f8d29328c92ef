// levelclasses MEDIA: which rows of the class table the game's levels create.
// Loads every level of the media folder's level table as the game does (from
// its pack: archives, compiled scripts, the objects they make as the level
// begins), each followed by three seconds of play without input, headless in
// a small window, and counts the objects made by class from the program's
// start-up to the last level's end (an abstract class by the classes under
// it). Prints "not created: NAME 0xID" for each row nothing made, then
// "created in play: N of 449"; the game's own output goes to standard error.
// Saves and the single-instance lock go to a folder of its own, removed at
// the end, so a player's saves and a running game are left alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/GlutShell.h"
#include "app/ProgramMain.h"
#include "app/StartupDialog.h"
#include "app/SteamAccess.h"
#include "core/Lang.h"
#include "core/io/Directories.h"
#include "core/lang/ClassCount.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Startup.h"
#include "core/lang/TArray.h"
#include "platform/inputFake.h"
#include "platform/text16.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/MenuCommands.h"
#include "zib2/game/Zib2Gamelet.h"

namespace {

constexpr float kFrameTime = 1.0f / 30;
constexpr int32_t kFramesPerLevel = 90;

// The product application, stepping through the level table: each level is
// loaded by the deferred command the game's own level choice sends, and left
// after its frames; after the last one, leave and quit. Frames last 1/30 s of
// game time whatever the clock says.
class eLevelTour : public eZib2Gamelet {
 public:
  eLevelTour() { _legalScreensShown = true; }  // the legal screens belong to no level

  void update(float) override {
    // The game's first frame loads the first level at once.
    if (_nextLevel == 1) loadLevel(_nextLevel++);
    eZib2Gamelet::update(kFrameTime);
  }
  void present() override {
    if (_loadedLevel > 0 && ++_frames == kFramesPerLevel) {
      _frames = 0;
      if (_nextLevel <= theGame.levelCount())
        menuCallback(_nextLevel++);
      else
        menuCallback(menuCommand::kLeaveAndQuit);
    }
    eZib2Gamelet::present();
    // Between frames no constructor runs: every object made so far is whole.
    theClassCount->settle();
  }

 private:
  int32_t _nextLevel = 1;
  int32_t _frames = 0;
};

// Whether the run made an object of the row's class. An abstract class has
// no objects of its own: it counts as made with any class registered under
// it (or with a class that answers its record, not being registered itself).
bool created(const eClassRow& row, const eClassCount& count) {
  const eTypeInfo* record = eTypeInfo::findByName(row.name);
  if (!record) return false;
  if (count.made(record) > 0) return true;
  if (record->creation != eCreation::abstract) return false;
  for (const eTypeInfo* t : *theTypeRegistry)
    if (t->isKindOf(record) && count.made(t) > 0) return true;
  return false;
}

std::string makePrivateFolder() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "levelclasses-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern + "/";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: levelclasses MEDIA\n");
    return 2;
  }
  std::string media = std::filesystem::absolute(argv[1]).lexically_normal().string();
  if (media.back() != '/') media += '/';
  if (!std::filesystem::is_directory(media)) {
    std::fprintf(stderr, "levelclasses: %s is no folder\n", media.c_str());
    return 2;
  }
  const std::string own = makePrivateFolder();
  if (own.empty()) {
    std::fprintf(stderr, "levelclasses: cannot make a folder of its own\n");
    return 1;
  }
  setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
  setSearchDirectories(eWString(utf8ToUtf16(own).c_str()), eWString(utf8ToUtf16(media).c_str()));

  // The game's own output goes to standard error; standard output is the list's.
  std::fflush(stdout);
  const int list = dup(1);
  dup2(2, 1);
  eClassCount count;
  eFakeInput noInput;

  // Start-up as the program's, without the dialog: a small window of its own.
  initSteam();
  initSteamLanguage();
  theLang.load("misc/localize/lang_pc.ini");
  coreStartup();
  loadDefaultFont();
  startupChoice = {320, 240, 32, false};
  char name[] = "levelclasses", redraw[] = "-fcr";
  char* shellArgs[] = {name, redraw, nullptr};
  int shellArgc = 2;
  initGlutShell(&shellArgc, shellArgs);
  eLevelTour* tour = new eLevelTour;
  tour->parseOptions(1, shellArgs);
  if (tour->init()) runMainLoop(tour);
  count.settle();

  std::fflush(stdout);
  dup2(list, 1);
  close(list);
  int32_t made = 0;
  for (const eClassRow& row : kClassTable) {
    if (created(row, count))
      ++made;
    else
      std::printf("not created: %s 0x%08X\n", row.name, row.id);
  }
  std::printf("created in play: %i of %i\n", made, kClassTableSize);
  std::fflush(stdout);
  delete tour;
  shutdownGlutShell();
  std::error_code error;
  std::filesystem::remove_all(own, error);
  return 0;
}
