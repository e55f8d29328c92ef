/*
 * Tests parseConfigFile, which reads option lines from a text and leaves them in argc and argv
 * between the program name and the real arguments. parse wraps the call and copies the merged list
 * into strings. The cases cover how tokens join into arguments, comments, defines, and the fatal
 * limits on entry count and text size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ArgFile.h"
#include "tests/core/text_support.h"

using namespace text_test;

namespace {

class ArgFileTest : public GermanLocaleTest {};

// After the call, argc and argv describe the merged list rather than real, so the result is read
// from them and copied out before real goes.
std::vector<std::string> parse(const char* file, std::vector<const char*> real) {
  int argc = static_cast<int>(real.size());
  char** argv = const_cast<char**>(real.data());
  parseConfigFile(argc, argv, file);
  return std::vector<std::string>(argv, argv + argc);
}

using Args = std::vector<std::string>;

TEST_F(ArgFileTest, FileLinesGoBeforeTheRealArguments) {
  // File lines come in order right after the program name, and the real arguments follow them.
  EXPECT_EQ(parse("?-fs\n-w=800\n", {"game", "-h=600"}), (Args{"game", "-fs", "-w=800", "-h=600"}));
}

TEST_F(ArgFileTest, LinesAreBuiltFromTokens) {
  const struct {
    const char* file;
    Args expected;
  } cases[] = {
      {"?-gamma = 1.5", {"game", "-gamma=1.5"}},
      {"?-w   =   800", {"game", "-w=800"}},
      {"?-fs -w=800", {"game", "-fs-w=800"}},
      {"?-name=\"a b\"", {"game", "-name=\"a b\""}},
      {"?-x= -5", {"game", "-x=-5"}},
      {"?-x=\n-\n5", {"game", "-x=", "-5"}},
      {"?\n; comment\n// comment\n\n/* block\n */\n", {"game"}},
      {"?#define W 640\n-w=W", {"game", "-w=640"}},
  };
  // Tokens on one line are joined without spaces, so "-fs -w=800" becomes the single argument
  // "-fs-w=800", and "-" and "5" on separate lines join as "-5".
  for (const auto& c : cases) EXPECT_EQ(parse(c.file, {"game"}), c.expected) << c.file;
}

// With no program name either, the file lines alone make up the whole list.
TEST_F(ArgFileTest, NoRealArgumentsAtAll) { EXPECT_EQ(parse("?-fs", {}), (Args{"-fs"})); }

TEST(ArgFileDeathTest, LimitsAreFatal) {
  // 63 lines and one real argument after the program name need 65 entries.
  std::string lines = "?";
  // Each line gives one entry, so 63 lines plus "game" and "-real" would need 65 pointers against
  // the limit of 64.
  for (int i = 0; i < 63; ++i) lines += "-a" + std::to_string(i) + "\n";
  EXPECT_EXIT(
      {
        prepareToDie();
        parse(lines.c_str(), {"game", "-real"});
      },
      ::testing::ExitedWithCode(1), "\\]: ArgFile.cpp\\([0-9]+\\): buffer overrun \\(\"ptrs #2\"\\)\\. incease MAX_PTRS \\(64\\)\n");
  // Without the extra real argument the same 63 lines and the program name fill exactly 64
  // entries.
  EXPECT_EQ(parse(lines.c_str(), {"game"}).size(), 64u);

  // 1023 bytes of text with terminators fit; 1024 do not.
  const std::string fits = "?" + std::string(1022, 'a');
  // The program name plus one long argument: 1022 characters fit with their terminators.
  EXPECT_EQ(parse(fits.c_str(), {"game"}).size(), 2u);
  const std::string overflows = "?" + std::string(1023, 'a');
  EXPECT_EXIT(
      {
        prepareToDie();
        parse(overflows.c_str(), {"game"});
      },
      ::testing::ExitedWithCode(1), "\\]: ArgFile.cpp\\([0-9]+\\): buffer overrun \\(\"opts\"\\)\\. incease OPTS_SIZE\\(1024\\)\n");
}

}  // namespace
