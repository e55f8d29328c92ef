// The text readers over real files: the search path, the scrambled files on
// disk and in packs, includes and the cache, "misc.ini" and the language file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/ArgFile.h"
#include "core/FileTokenizer.h"
#include "core/Lang.h"
#include "core/MiscIni.h"
#include "core/PPTokenizer.h"
#include "core/Scramble.h"
#include "core/io/FS.h"
#include "core/lang/Exception.h"
#include "tests/core/file_fixture.h"
#include "tests/core/text_support.h"
#include "tools/pack/PackWriter.h"

using namespace text_test;

namespace {

using Texts = std::vector<std::string>;

// Returns a copy of the text passed through scrambleBytes, to store on disk as a scrambled file.
std::string scrambled(std::string text) {
  scrambleBytes(text.data(), static_cast<int32_t>(text.size()));
  return text;
}

// Sets the German locale after the file fixture is ready and restores "C" before the fixture tears
// down, so number reading is checked against a decimal comma.
class TextFilesTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    FileLayerTest::TearDown();
  }
};

TEST_F(TextFilesTest, ScrambledFilesReadClearFromDiskAndRawFromAPack) {
  const std::string text = "[levels]\nfirst = \"hub\" ; the hub, where every level starts\nspeed = 1.5\n";
  // Longer than the key, so the key repeats.
  ASSERT_GT(text.size(), size_t(kScrambleKeyLength));
  // The same text is stored scrambled in one file and clear in another, and both must give
  // identical tokens.
  put("media/data/levels.ini", scrambled(text));
  put("media/data/other.ini", text);
  // The quoted string loses its quotes, and the ';' comment is dropped up to the line end.
  const Texts expected = {"[", "levels", "]", "first", "=", "hub", "speed", "=", "1.5"};
  {
    FileTokenizer t("data/levels.ini");
    EXPECT_EQ(texts(t), expected);
  }
  {
    FileTokenizer t("data/other.ini");
    EXPECT_EQ(texts(t), expected);
  }
  // Inside a pack the same file is stored clear and read unchanged.
  const std::vector<uint8_t> clear(text.begin(), text.end());
  // The pack stores the text clear; once the group is begun, the same path resolves inside the
  // pack and is read without descrambling.
  putBytes("media/lvl.PAK", buildPack("lvl", {{"data/levels.ini", clear}}, {}));
  eFS::beginGroup("lvl", "en");
  {
    FileTokenizer t("data/levels.ini");
    EXPECT_EQ(texts(t), expected);
  }
  eFS::endGroup();
}

TEST_F(TextFilesTest, ArgumentFileIsDescrambled) {
  // The file's options land after the program name and before the command-line ones; "-w = 800" is
  // joined into one argument, and "//" starts a comment.
  put("media/dorvanex2.ini", scrambled("-fs\n-w = 800 // width\n"));
  std::vector<const char*> real = {"game", "-h=600"};
  int argc = 2;
  char** argv = const_cast<char**>(real.data());
  parseConfigFile(argc, argv, nullptr);
  EXPECT_EQ(std::vector<std::string>(argv, argv + argc), (Texts{"game", "-fs", "-w=800", "-h=600"}));
}

TEST_F(TextFilesTest, IncludesResolveRelativeToTheIncluderAndComeFromTheCacheAfterReset) {
  // "inc.jix" is found beside the includer, while "lib/abs.jix" is found under the media folder
  // rather than under scripts; M, defined in inc.jix, expands in abs.jix, and D becomes 4 inside
  // M's argument.
  put("media/scripts/main.jix", "#define D 4\n#include \"inc.jix\"\n#include \"lib/abs.jix\"\nend D\n");
  put("media/scripts/inc.jix", "#macro M(a) { in a }\nM(D)\n");
  put("media/lib/abs.jix", "M(abs)");
  PPTokenizer pp("scripts/main.jix");
  const Texts expected = {"in", "4", "in", "abs", "end", "4"};
  EXPECT_EQ(texts(pp), expected);
  // The second pass reads the cached includes: the files are gone from disk.
  std::filesystem::remove(root + "media/scripts/inc.jix");
  std::filesystem::remove(root + "media/lib/abs.jix");
  // reset rewinds to the main file, and the same tokens can then only come from the cached
  // includes.
  pp.reset();
  EXPECT_EQ(texts(pp), expected);
}

// A file is loaded at its first include and read from that one copy by
// every later include of the same path.
TEST_F(TextFilesTest, EachIncludedFileIsLoadedOnce) {
  put("media/main.txt", "#include \"x.txt\" between\n#include \"x.txt\" #include \"./x.txt\" end");
  put("media/x.txt", "x");
  PPTokenizer pp("main.txt");
  EXPECT_EQ(pp.next(true)->getText(), eString("x"));
  EXPECT_EQ(pp.next(true)->getText(), eString("between"));
  // Deleting the file after its first include shows that the second include of the same spelling
  // comes from memory.
  std::filesystem::remove(root + "media/x.txt");
  EXPECT_EQ(pp.next(true)->getText(), eString("x"));
  // Another spelling of the path is another entry: it is loaded, and gone.
  EXPECT_THROW(pp.next(true), eFileNotFoundException);
}

// Thirty-one small files, each including the next twice: a billion
// includes end at the budget instead of filling memory.
TEST_F(TextFilesTest, IncludesBeyondTheBudgetAreFatal) {
  // File i includes file i+1 twice, so reaching the leaf would take 2^30 includes; the pattern
  // fixes only the budget, not which file or which of its two include lines hits it.
  for (int i = 0; i < 31; ++i) {
    const std::string next = "f" + std::to_string(i + 1) + ".txt";
    put("media/f" + std::to_string(i) + ".txt",
        i == 30 ? "leaf" : "#include \"" + next + "\"\n#include \"" + next + "\"\n");
  }
  EXPECT_EXIT(
      {
        prepareToDie();
        PPTokenizer pp("f0.txt");
        for (;;)
          if (pp.next(true)->isEof()) break;
      },
      ::testing::ExitedWithCode(1),
      "PPTokenizer error: f[0-9]+\\.txt\\([12]\\): too much preprocessor work: more than 16384 included files\n");
}

TEST_F(TextFilesTest, AnIncludeNameStartingWithAQuestionMarkIsAFile) {
  put("media/?inc", "from file");
  // The leading '?' makes the main source inline text, but a '?' at the start of an include name
  // is still read as part of a file name.
  PPTokenizer pp("?#include \"?inc\" after");
  EXPECT_EQ(texts(pp), (Texts{"from", "file", "after"}));
}

TEST_F(TextFilesTest, IncludedFileEndsResumeTheIncluder) {
  put("media/a.txt", "x\n#include \"b.txt\" y\n");
  put("media/b.txt", "b1\nb2");
  PPTokenizer pp("a.txt");
  const std::vector<Tok> all = readAll(pp, false);
  const std::vector<Tok> expected = {{TOKEN_IDENT, "x", 1},  {TOKEN_EOL, "<eol>", 1}, {TOKEN_IDENT, "b1", 1},
                                     {TOKEN_EOL, "<eol>", 1}, {TOKEN_IDENT, "b2", 2}, {TOKEN_IDENT, "y", 2},
                                     {TOKEN_EOL, "<eol>", 2}, {TOKEN_EOF, "<eof>", 3}};
  EXPECT_EQ(all, expected);
}

TEST_F(TextFilesTest, ErrorsNameTheInnermostFile) {
  put("media/a.txt", "x\n#include \"b.txt\"\n");
  put("media/b.txt", "\n\n#bad\n");
  EXPECT_EXIT(
      {
        prepareToDie();
        PPTokenizer pp("a.txt");
        readAll(pp, true);
      },
      ::testing::ExitedWithCode(1), "PPTokenizer error: b\\.txt\\(3\\): invalid preprocessor directive\ntoken:\nb\\.txt\\(3\\): bad\n");
}

TEST_F(TextFilesTest, MissingFilesThrowNotFound) {
  put("media/a.txt", "#include \"nothere.txt\"\n");
  PPTokenizer pp("a.txt");
  try {
    // The include is opened only when the reader reaches it, so the throw comes from next and not
    // from the constructor, unlike FileTokenizer below.
    pp.next(true);
    FAIL() << "no exception";
  } catch (const eFileNotFoundException& e) {
    EXPECT_EQ(e.message(), eString("File not found: nothere.txt"));
  }
  EXPECT_THROW(FileTokenizer("missing.ini"), eFileNotFoundException);
  // Without "-nopcf" the argument file must exist.
  int argc = 1;
  const char* real[] = {"game"};
  char** argv = const_cast<char**>(real);
  EXPECT_THROW(parseConfigFile(argc, argv, nullptr), eFileNotFoundException);
}

TEST_F(TextFilesTest, MiscIniFirstValueWinsAndUnusedKeysAreWarned) {
  // Line ends do not split pairs: the tokens read as heroScript = "Tovik", far = 1500.5, near = 2,
  // a second heroScript = "Other", and unused = x.
  put("media/levels/L1/misc.ini", "heroScript = \"Tovik\"\nfar = 1500.5 near\n= 2 heroScript = \"Other\"\nunused = x\n");
  theMiscIni.load("L1");
  // The first of the two heroScript values is kept.
  EXPECT_EQ(theMiscIni.get("heroScript", "none"), eString("Tovik"));
  EXPECT_EQ(theMiscIni.get("far", "0"), eString("1500.5"));
  // A key not in the file returns the given default.
  EXPECT_EQ(theMiscIni.get("music", "default.mid"), eString("default.mid"));
  // Numbers read the same whatever the process locale's decimal mark.
  EXPECT_EQ(theMiscIni.getFloat("far", "0"), 1500.5f);
  // The default text is parsed when the key is absent.
  EXPECT_EQ(theMiscIni.getFloat("nearPlane", "16"), 16.0f);
  testing::internal::CaptureStdout();
  theMiscIni.warnUnreferenced();
  std::fflush(stdout);
  // Keys that were never read are warned in file order, including the second heroScript, which no
  // get consumed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: unreferenced key <near> = <2> in misc.ini.\n"
            "WARNING: unreferenced key <heroScript> = <Other> in misc.ini.\n"
            "WARNING: unreferenced key <unused> = <x> in misc.ini.\n");
  // A reload starts afresh.
  put("media/levels/L2/misc.ini", "a = 1");
  theMiscIni.load("L2");
  // Loading L2 drops L1's keys, so the default comes back.
  EXPECT_EQ(theMiscIni.get("heroScript", "Tovik"), eString("Tovik"));
  theMiscIni.clear();
  // clear empties the loaded keys as well.
  EXPECT_EQ(theMiscIni.get("a", "none"), eString("none"));
}

TEST_F(TextFilesTest, MiscIniHasNoSections) {
  put("media/levels/L3/misc.ini", "[a]\nk = 1\n");
  // A section header is not a key: a '[' where a key identifier belongs is fatal.
  EXPECT_EXIT(
      {
        prepareToDie();
        theMiscIni.load("L3");
      },
      ::testing::ExitedWithCode(1),
      "PPTokenizer error: levels/L3/misc\\.ini\\(1\\): identifier expected\\.\ntoken:\nlevels/L3/misc\\.ini\\(1\\): \\[\n");
}

TEST_F(TextFilesTest, LanguageFileFromTheMediaFolder) {
  // The language file is UTF-16 with a byte order mark and CRLF line ends, written in the host's
  // byte order.
  std::u16string text = u"\uFEFF[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n[t]\r\nen = \"T\"\r\n";
  put("media/misc/localize/lang_pc.ini", std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  eLang lang;
  lang.loadDefault();
  EXPECT_EQ(lang.convert("t"), eWString(u"T"));
}

TEST_F(TextFilesTest, DumpPreprocessedFile) {
  put("media/pp.txt", "#define V 3\nkey = V ; comment\n");
  std::ostringstream os;
  // The dump prints the preprocessed text between two rules and then the counts; the define line
  // leaves only its line end, and the comment is dropped.
  dumpPreprocessedFile("pp.txt", os);
  const std::string rule = " // " + std::string(75, '-') + "\n";
  // The directive's own line end stays.
  EXPECT_EQ(os.str(), rule + "\nkey = 3\n" + rule + "5 tokens and 2 lines.\n");
}

}  // namespace
