#include "app/ProgramMain.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/DeveloperMode.h"
#include "app/GameServices.h"
#include "core/Lang.h"
#include "core/io/Archive.h"
#include "core/lang/Exception.h"
#include "core/lang/TypeInfo.h"
#include "platform/display.h"
#include "render/Material.h"
#include "tests/support/death_output.h"
#include "tests/support/test_folder.h"
#include "tools/DemoMedia.h"

namespace {

// -------------------------------------------------------------------------
// The default font: read once from the image the HUD provides.

std::vector<uint8_t> fontImage;

const uint8_t* provideFontImage(uint32_t* size) {
  *size = uint32_t(fontImage.size());
  return fontImage.data();
}

TEST(DefaultFontTest, TheImageIsReadOnceAndNothingWithoutOne) {
  defaultFont = nullptr;
  thePresentationHooks.defaultFontImage = nullptr;
  loadDefaultFont();
  EXPECT_EQ(defaultFont.get(), nullptr) << "no image: no font";

  // The font is a material; any material stands for it here.
  eRef<eMaterial> font = new eMaterial(nullptr);
  font->_name = eString("font");
  eArchive ar;
  ar.beginSave(137, false);
  eObject* root = font.get();
  ar.serializeObject(&root);
  ar.SaveClose();
  fontImage.assign(ar.data(), ar.data() + ar.length());
  thePresentationHooks.defaultFontImage = provideFontImage;

  loadDefaultFont();
  eMaterial* first = eKindCast<eMaterial>(defaultFont.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->_name, eString("font"));
  EXPECT_NE(first, font.get()) << "read from the image";
  loadDefaultFont();
  EXPECT_EQ(defaultFont.get(), first) << "a second call keeps the first object";

  thePresentationHooks.defaultFontImage = nullptr;
  defaultFont = nullptr;
}

// The demo's language file has the dialog's texts in every language the game
// service may report: the table refuses to load without the reported one.
TEST(DemoLanguageFileTest, EveryLanguageStartUpMayReportHasTheDialogsTexts) {
  const demo::Bytes file = demo::languageFile();
  const eString before = theLang.getLanguage();
  for (const char* code : {"en", "pl", "fr", "de", "it", "es"}) {
    theLang.setLanguage(code);
    theLang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
    for (const char* id :
         {"pc_language_name", "pc_chooseResolution", "pc_resolution", "pc_mode", "pc_fullscreen", "pc_windowed"})
      EXPECT_GT(theLang.convert(id).length(), 0) << code << " " << id;
  }
  EXPECT_EQ(theLang.languages().count, 6);
  theLang.setLanguage(before);
}

// -------------------------------------------------------------------------
// The whole entry, one child process per run (death-test children start the
// test again from its beginning): a new player's folders with the demo's
// language file and an argument file holding "-fromfile".

class ProgramMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No accessibility bridge for the dialog: its state is never freed.
    setenv("NO_AT_BRIDGE", "1", 1);
    folder = makeTestFolder("program-main");
    ASSERT_FALSE(folder.empty());
    setenv("XDG_CONFIG_HOME", (folder + "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.substr(0, folder.size() - 1).c_str(), 1);
    const std::string save = folder + "data/Zib - Quenby 2";
    ASSERT_TRUE(demo::writeMediaFile(save, demo::kLanguageFile, demo::languageFile()));
    ASSERT_TRUE(demo::writeMediaFile(save, demo::kArgumentFile, demo::argumentFile("-fromfile\n")));
    ASSERT_TRUE(demo::writeMediaFile(folder + "settings", "Zib2.conf",
                                     demo::Bytes(kStoredChoice, kStoredChoice + sizeof kStoredChoice - 1)));
  }
  static constexpr char kStoredChoice[] = "resolutionWidth=800\nresolutionHeight=600\nresolutionFullscreen=0\n";
  std::string folder;
};

// What the test applications did, on standard output among the program's lines.
class EntryApplication : public eApplication {
 public:
  bool init() override {
    std::printf("app: init, developer mode %i\n", developerMode ? 1 : 0);
    return false;
  }
  void openInput() override { std::printf("app: main loop\n"); }
};

// Fails with an unrelated error of earlier still in errno.
class ThrowingApplication : public eApplication {
 public:
  bool init() override {
    errno = EAGAIN;
    throw eFileNotFoundException(eString("levels/lost.ar"));
  }
};

eApplication* makeTestApplication() { return new EntryApplication; }
eApplication* makeThrowingApplication() { return new ThrowingApplication; }
eApplication* makeNothing() { return nullptr; }

// The display: a 1024 x 768 desktop, whose window sizes the dialog offers;
// without a readable desktop and modes it offers nothing.
ScriptedDisplay display;

int startProgram(std::vector<std::string> arguments, eApplication* (*factory)(), bool modes) {
  display.desktop = {1024, 768, 32, 60};
  display.desktopReadable = modes;
  setDisplayService(&display);
  theGameFlowHooks.createApplication = factory;
  // The entry registers every class itself.
  freeTypeRegistry();
  static std::vector<std::string> texts;
  static std::vector<char*> argv;
  texts = std::move(arguments);
  texts.insert(texts.begin(), "zib2");
  argv.clear();
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  return program_main(int(texts.size()), argv.data());
}

// Runs the program with standard output in a file, then reports on standard
// error what it returned and the lines that matter, in their order.
void runAndReport(std::vector<std::string> arguments, eApplication* (*factory)(), bool modes,
                  const std::string& capture) {
  if (!std::freopen(capture.c_str(), "w", stdout)) std::_Exit(3);
  const int result = startProgram(std::move(arguments), factory, modes);
  std::fflush(stdout);
  std::istringstream lines(readTestFile(capture));
  std::string report = "report:\n";
  for (std::string line; std::getline(lines, line);)
    for (const char* start : {"WARNING", "app: ", "window;", "the End."})
      if (line.rfind(start, 0) == 0) report += line + "\n";
  std::fprintf(stderr, "%sreturned %i\n", report.c_str(), result);
  std::exit(0);
}

// The fatal cases: standard output to standard error, where the test reads it.
void runToTheEnd(std::vector<std::string> arguments, eApplication* (*factory)()) {
  dup2(2, 1);
  startProgram(std::move(arguments), factory, true);
  std::exit(0);
}

TEST_F(ProgramMainTest, TheEntryTakesItsOptionsAndEndsNormallyWhenInitFails) {
  const std::string window = "window; 800 x 600  @(112, 84)\n";
  const struct {
    std::vector<std::string> arguments;
    bool modes;
    std::string report;
  } cases[] = {
      // The argument file's option comes first and nobody takes it.
      {{"-dialog=accept"}, true,
       window + "WARNING: option \"-fromfile\" not recognized by any class.\napp: init, developer mode 0\nthe End.\n"},
      // "-nopcf" in any case skips the argument file and is not reported.
      {{"-NoPcf", "-dialog=accept", "-developer"}, true, window + "app: init, developer mode 1\nthe End.\n"},
      // Only the first is taken: the second reaches the option broadcast.
      {{"-nopcf", "-dialog=accept", "-nopcf"}, true,
       window + "WARNING: option \"-nopcf\" not recognized by any class.\napp: init, developer mode 0\nthe End.\n"},
      // The unattended test switches confirm the dialog too, and stay for the application.
      {{"-frames=3", "-shot=x.tga"}, true,
       window + "WARNING: option \"-fromfile\" not recognized by any class.\nWARNING: option \"-frames=3\" not "
                "recognized by any class.\nWARNING: option \"-shot=x.tga\" not recognized by any class.\napp: init, "
                "developer mode 0\nthe End.\n"},
      // No mode to choose: the dialog ends the program before any window.
      {{"-dialog=accept"}, false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string capture = folder + "out" + std::to_string(n++);
    EXPECT_EXIT(runAndReport(c.arguments, makeTestApplication, c.modes, capture), testing::ExitedWithCode(0),
                "report:\n" + escaped(c.report) + "returned 0\n")
        << c.arguments[0];
  }
}

TEST_F(ProgramMainTest, NoApplicationOrAFailingOneIsFatal) {
  EXPECT_EXIT(runToTheEnd({"-dialog=accept"}, makeNothing), testing::ExitedWithCode(1),
              "\nError\\[glutAppMain\\(181\\)\\]: cannot create new application\\.\n");
  theGameFlowHooks.createApplication = nullptr;
  EXPECT_EXIT(runToTheEnd({"-dialog=accept"}, nullptr), testing::ExitedWithCode(1),
              "\nError\\[glutAppMain\\(181\\)\\]: cannot create new application\\.\n");
  EXPECT_EXIT(runToTheEnd({"-dialog=accept"}, makeThrowingApplication), testing::ExitedWithCode(1),
              "\nError\\[glutAppMain\\(196\\)\\]: File not found: levels/lost\\.ar\nbecause: \\[2\\] " +
                  escaped(std::strerror(ENOENT)) + "\n");
}

TEST_F(ProgramMainTest, AMissingLanguageFileEndsTheProgramWithItsName) {
  std::remove((folder + "data/Zib - Quenby 2/" + demo::kLanguageFile).c_str());
  EXPECT_EXIT(runToTheEnd({"-dialog=accept"}, makeTestApplication), testing::ExitedWithCode(1),
              "\nError\\[glutAppMain\\(196\\)\\]: File not found: misc/localize/lang_pc\\.ini\n");
}

}  // namespace
