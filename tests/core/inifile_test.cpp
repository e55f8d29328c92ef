#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/IniFile.h"
#include "tests/core/text_support.h"
#include "tests/support/death_output.h"
#include "tools/HostileText.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes held (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace text_test;

namespace {

class IniFileTest : public GermanLocaleTest {};

TEST_F(IniFileTest, SectionsPairsAndValueForms) {
  eIniFile ini(
      "?[lang/settings]\n"
      "[ a b ] k = \"two words\" n = -3 f\n= 1.5 ; comment\n"
      "[c] k = 1 // same key, other section\n"
      "#define V 7\n[d] v = V");
  EXPECT_TRUE(ini.hasSection("lang/settings"));
  EXPECT_TRUE(ini.hasSection("ab"));
  EXPECT_FALSE(ini.hasSection("a b"));
  EXPECT_EQ(ini.getString("ab", "k"), eString("two words"));
  EXPECT_EQ(ini.getInt("ab", "n"), -3);
  // A German locale reads "1,5"; the reader must not care.
  EXPECT_EQ(ini.getFloat("ab", "f"), 1.5f);
  EXPECT_EQ(ini.getInt("c", "k"), 1);
  EXPECT_EQ(ini.getInt("d", "v"), 7);
}

TEST_F(IniFileTest, NumberReaders) {
  eIniSection s("s");
  // A refusal's reason follows the value: "" for text of another form.
  const struct {
    const char* text;
    bool isInt;
    int32_t intValue;
    bool isFloat;
    float floatValue;
    const char* intReason = "";
    const char* floatReason = "";
  } cases[] = {
      {"12", true, 12, true, 12.0f},   {"-12", true, -12, true, -12.0f}, {"", true, 0, true, 0.0f},
      {"-", false, 0, true, 0.0f},     {"1.5", false, 0, true, 1.5f},    {"1e3", false, 0, false, 0.0f},
      {"1", true, 1, true, 1.0f},      {"-1", true, -1, true, -1.0f},    {".5", false, 0, true, 0.5f},
      {"5.", false, 0, true, 5.0f},    {"1.2.3", false, 0, false, 0.0f}, {"-0.25", false, 0, true, -0.25f},
      {"3x", false, 0, false, 0.0f},
      // 32 bits hold a key code; one beyond them is refused, not clamped.
      {"2147483647", true, INT32_MAX, true, 2147483647.0f},
      {"2147483648", false, 0, true, 2147483648.0f, " (beyond 32 bits)"},
      {"-2147483648", true, INT32_MIN, true, -2147483648.0f},
      {"-2147483649", false, 0, true, -2147483649.0f, " (beyond 32 bits)"},
      {"9999999999", false, 0, true, 9999999999.0f, " (beyond 32 bits)"},
      // The largest float is written out whole; 60 digits would read as infinity.
      {"340282346638528859811704183484516925440", false, 0, true, 3.40282347e38f, " (beyond 32 bits)"},
      {"100000000000000000000000000000000000000000000000000000000000", false, 0, false, 0.0f, " (beyond 32 bits)",
       " (beyond the float range)"},
  };
  for (const auto& c : cases) s.addPair(c.text, c.text);
  for (const auto& c : cases) {
    if (c.isInt) {
      EXPECT_EQ(s.getInt(c.text), c.intValue) << c.text;
    }
    if (c.isFloat) {
      EXPECT_EQ(s.getFloat(c.text), c.floatValue) << c.text;
    }
  }
  for (const auto& c : cases) {
    if (!c.isInt) {
      EXPECT_EXIT(
          {
            prepareToDie();
            s.getInt(c.text);
          },
          ::testing::ExitedWithCode(1),
          std::string("\\]: invalid number: ") + c.text + " = " + c.text + escaped(c.intReason) + "\n");
    }
    if (!c.isFloat) {
      EXPECT_EXIT(
          {
            prepareToDie();
            s.getFloat(c.text);
          },
          ::testing::ExitedWithCode(1),
          std::string("\\]: invalid float: ") + c.text + " = " + c.text + escaped(c.floatReason) + "\n");
    }
  }
}

TEST_F(IniFileTest, CheckUnusedPassesOnceEveryPairWasRead) {
  eIniFile ini("?[a] x = 1 [b] y = 2");
  ini.getInt("a", "x");
  EXPECT_EXIT(
      {
        prepareToDie();
        ini.checkUnused();
      },
      ::testing::ExitedWithCode(1), "\\]: \\?\\[a\\] x = 1 \\[b\\] y = 2: \\[b\\] y = 2 not used\\.\n");
  ini.getString("b", "y");
  ini.checkUnused();
}

// Keys and sections are indexed: files of many names read in time linear in
// their size (a scan per name took half a minute), with order and the
// duplicate rules unchanged.
TEST_F(IniFileTest, ManyNamesReadInLinearTime) {
  using namespace hostile_text;
  const int n = 60000;
  const std::string pairs = "?" + manyPairs(n);
  const std::string sections = "?" + manySections(n);
  const std::string longName = "?" + longSectionName(n);
  // A scan per name made reading hundreds of times slower than lexing.
  const double lexing = lexSeconds({&pairs, &sections, &longName});
  eIniFile* files[3] = {};
  const double reading = cpuSeconds([&] {
    files[0] = new eIniFile(pairs.c_str());
    files[1] = new eIniFile(sections.c_str());
    files[2] = new eIniFile(longName.c_str());
  });
  const std::unique_ptr<eIniFile> manyPairsFile(files[0]), manySectionsFile(files[1]), namedFile(files[2]);
  eIniFile& manyPairs = *files[0];
  eIniFile& manySections = *files[1];
  eIniFile& named = *files[2];
  EXPECT_LT(reading, 20 * lexing + 1);
  const TArray<IniPair>& all = manyPairs.getSection("s")->pairs();
  ASSERT_EQ(all.count, n);
  EXPECT_EQ(all[n - 1].key, eString("k59999"));
  EXPECT_EQ(manyPairs.getInt("s", "k27777"), 27777);
  EXPECT_EQ(manySections.getInt("s59999", "k"), 59999);
  EXPECT_FALSE(manySections.hasSection("s60000"));
  EXPECT_TRUE(named.hasSection(longName.substr(2, longName.size() - 9).c_str()));
}

struct IniError {
  const char* source;
  const char* pattern;
};

TEST(IniFileDeathTest, FormatAndLookupErrors) {
  const IniError cases[] = {
      {"?k = 1", "PPTokenizer error: .*\\(1\\): Pair outside section\\.\ntoken:\n.*\\(1\\): k\n"},
      {"?[]", "PPTokenizer error: .*: empty section name\\.\ntoken:\n.*: \\[\n"},
      {"?[a 1]", "PPTokenizer error: .*: identifier or delimiter expected\ntoken:\n.*: 1\n"},
      {"?[\"a\"]", "PPTokenizer error: .*: identifier or delimiter expected\ntoken:\n.*: a\n"},
      {"?[a] [a]", "PPTokenizer error: .*: section a already defined\\.\ntoken:\n.*: \\[\n"},
      {"?[a] k = 1\nk = 2", "PPTokenizer error: .*\\(2\\): key k already defined\\.\ntoken:\n.*\\(2\\): k\n"},
      {"?[a] 5 = 1", "PPTokenizer error: .*: identifier expected\\.\ntoken:\n.*: 5\n"},
      {"?[a] k 1", "PPTokenizer error: .*: = expected\\.\ntoken:\n.*: 1\n"},
  };
  for (const IniError& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          eIniFile ini(c.source);
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.source;
  }
  EXPECT_EXIT(
      {
        prepareToDie();
        eIniFile("?[a] k = 1").getInt("b", "k");
      },
      ::testing::ExitedWithCode(1), "\\]: \\?\\[a\\] k = 1: section <b> not found\\.\n");
  EXPECT_EXIT(
      {
        prepareToDie();
        eIniFile("?[a] k = 1").getInt("a", "K");
      },
      ::testing::ExitedWithCode(1), "\\]: key <K> not found in section <a>\\.\nin \\?\\[a\\] k = 1\\(1\\)\n");
}

// Value errors keep their text first and name the file and the pair's line
// after it; the limits name the file, and the line where one is reached.
TEST(IniFileDeathTest, ValueErrorsAndLimitsNameTheFileAndLine) {
  const eIniLimits nineBytes{9, 10, 10}, twoSections{100, 2, 10}, twoPairs{100, 10, 2};
  const struct {
    std::function<void()> read;
    const char* pattern;
  } cases[] = {
      {[] { eIniFile("?[a]\nk = x").getInt("a", "k"); }, "\\]: invalid number: k = x\nin \\?\\[a\\] k = x\\(2\\)\n"},
      {[] { eIniFile("?[a]\n\nf = \"1,5\"").getFloat("a", "f"); },
       "\\]: invalid float: f = 1,5\nin \\?\\[a\\]  f = \"1,5\"\\(3\\)\n"},
      {[] { eIniFile("?[a]\nk = 2147483648").getInt("a", "k"); },
       "\\]: invalid number: k = 2147483648 \\(beyond 32 bits\\)\nin .*\\(2\\)\n"},
      {[] { eIniFile("?[a]\nv = -0.5").getSection("a")->getFloat("v", 0, 1); },
       "\\]: invalid float: v = -0\\.5 \\(outside 0 to 1\\)\nin .*\\(2\\)\n"},
      {[] { eIniFile("?[a]\nv = 1.001").getSection("a")->getFloat("v", 0, 1); },
       "\\]: invalid float: v = 1\\.001 \\(outside 0 to 1\\)\nin .*\\(2\\)\n"},
      {[&] { eIniFile("?[a] k = 12", nineBytes); },
       "\\]: \\?\\[a\\] k = 12: 10 bytes, more than the 9 an INI file may hold\\.\n"},
      {[&] { eIniFile("?[a]\n[b]\n[c]", twoSections); },
       "PPTokenizer error: \\?\\[a\\] \\[b\\] \\[c\\]\\(3\\): more than 2 sections\\.\n"},
      {[&] { eIniFile("?[a] k = 1\n[b] k = 2\nj = 3", twoPairs); }, "PPTokenizer error: .*\\(3\\): more than 2 pairs\\.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          c.read();
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.pattern;
  }
}

// What the limits name is still allowed; a value at a range's ends reads.
TEST(IniFileLimits, ReachingALimitIsAllowed) {
  EXPECT_EQ(eIniFile("?[a] k = 1", {9, 10, 10}).getInt("a", "k"), 1);
  EXPECT_TRUE(eIniFile("?[a]\n[b]", {100, 2, 10}).hasSection("b"));
  EXPECT_EQ(eIniFile("?[a]k=1\n[b]j=2", {100, 10, 2}).getInt("b", "j"), 2);
  eIniFile ends("?[a] low = 0 high = 1");
  EXPECT_EQ(ends.getSection("a")->getFloat("low", 0, 1), 0.0f);
  EXPECT_EQ(ends.getSection("a")->getFloat("high", 0, 1), 1.0f);
}

#if defined(__SANITIZE_ADDRESS__)
// A section costs about what its text does: the pairs' storage is cut to
// their count and a small section keeps no index (1.3 KB per section made a
// file of a million sections take 1.3 GB).
TEST(IniFileMemory, ASectionCostsWhatItsTextNeeds) {
  const int n = 20000;
  const std::string text = "?" + hostile_text::manySections(n);
  const size_t before = __sanitizer_get_current_allocated_bytes();
  eIniFile ini(text.c_str());
  const double perSection = double(__sanitizer_get_current_allocated_bytes() - before) / n;
  EXPECT_EQ(ini.getInt("s19999", "k"), 19999);
  EXPECT_LT(perSection, 300) << "text per section: " << double(text.size()) / n;
}
#endif

}  // namespace
