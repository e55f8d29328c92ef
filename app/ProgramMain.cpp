#include "app/ProgramMain.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/DeveloperMode.h"
#include "app/GameServices.h"
#include "app/GlutShell.h"
#include "app/StartupDialog.h"
#include "app/SteamAccess.h"
#include "core/ArgFile.h"
#include "core/Lang.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/io/Directories.h"
#include "core/lang/Exception.h"
#include "core/lang/Startup.h"
#include "core/lang/TypeInfo.h"
#include "core/platform/mem.h"
#include "platform/ascii.h"

eRef<eRefCounter> defaultFont;

namespace {

// The source name of the entry's fatal errors.
constexpr const char* kSource = "glutAppMain";

char fluffy[] = "-fluffy";

bool equalsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (lowerAscii(*a) != lowerAscii(*b)) return false;
  return *a == *b;
}

// Overwrites the first argument equal to option (in any letter case when
// asked) with "-fluffy"; true when there was one.
bool takeOption(int argc, char** argv, const char* option, bool anyCase) {
  for (int i = 1; i < argc; ++i) {
    if (anyCase ? !equalsIgnoringCase(argv[i], option) : std::strcmp(argv[i], option) != 0) continue;
    argv[i] = fluffy;
    return true;
  }
  return false;
}

// Whether an argument begins with prefix; it stays in place for its reader.
bool hasOptionStarting(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// Window, application, main loop and clean-up, once the player chose a mode.
void runApplication(int argc, char** argv, eApplication* (*factory)()) {
  coreStartup();
  loadDefaultFont();
  if (!takeOption(argc, argv, "-nopcf", true)) parseConfigFile(argc, argv, "dorvanex2.ini");
  memCheckpoint("B: glutInit()");
  initGlutShell(&argc, argv);
  memCheckpoint("A: glutInit()");
  if (!factory) factory = theGameFlowHooks.createApplication;
  eApplication* application = factory ? factory() : nullptr;
  if (!application) errorAt(kSource, 181)("cannot create new application.");
  application->parseOptions(argc, argv);
  if (application->init()) runMainLoop(application);
  delete application;
  freeTypeRegistry();
}

}  // namespace

void setDpiAware() {}

void loadDefaultFont() {
  if (defaultFont || !thePresentationHooks.defaultFontImage) return;
  uint32_t size = 0;
  const uint8_t* data = thePresentationHooks.defaultFontImage(&size);
  if (!data || size > uint32_t(INT32_MAX)) return;
  // The image's own length: reading beyond it would read past the program's data.
  const eArchiveImage image{data, int32_t(size)};
  eObject* loaded = eArchive::loadObject(image, 84, 137);
  defaultFont = eKindCast<eRefCounter>(loaded);
  if (!defaultFont) delete loaded;  // no counted object: nothing could hold it
}

int program_main(int argc, char** argv, eApplication* (*factory)()) {
  // Everything the engine throws ends the program with its text; before the
  // window exists as well as after.
  try {
    setDpiAware();
    initDirectories();
    initSteam();
    initSteamLanguage();
    theLang.load("misc/localize/lang_pc.ini");
    if (takeOption(argc, argv, "-developer", false)) developerMode = true;
    // Before the dialog: a second start's dialog would open under the running game.
    claimSingleInstance();
    // A run that stops by itself after some frames (a test) waits for nobody.
    bool unattended = takeOption(argc, argv, "-dialog=accept", false);
    unattended = unattended || hasOptionStarting(argc, argv, "-frames=") || hasOptionStarting(argc, argv, "-shot=");
    switch (runStartupDialog(unattended)) {
      case eStartupResult::confirmed: break;
      case eStartupResult::declined: return 0;
      case eStartupResult::noDisplay:
        // No window can open either, nor the fatal-error box: only standard error is left.
        std::fprintf(stderr, "zib2: the start-up dialog cannot open the display.\n");
        return 1;
    }
    runApplication(argc, argv, factory);
  } catch (const eException& e) {
    // errno holds whatever failed last, perhaps long before: the cause is the exception's.
    errno = e.cause();
    errorAt(kSource, 196)("%s", e.message().c_str());
  }
  shutdownGlutShell();
  memCheckpoint("last");
  std::printf("the End.\n");
  std::fflush(stdout);
  return 0;
}
