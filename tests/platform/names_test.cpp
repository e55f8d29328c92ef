/*
 * Tests the name and text helpers, by behaviour only: mapDataName turns backslash or slash
 * separated names into a relative path with single forward slashes and refuses anything absolute,
 * drive-lettered, empty or climbing above its root; resolveBelow matches each part of a path
 * case-insensitively against what exists below a folder; the no-case comparisons fold ASCII
 * letters only; and the UTF-16 and UTF-8 converters round-trip, turning bad input into U+FFFD.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/names.h"
#include "platform/text16.h"

namespace {

TEST(NamesTest, MapDataName) {
  struct Case {
    const char* name;
    const char* mapped;  // null: refused
  } cases[] = {
      {"a\\b//c", "a/b/c"},
      {".\\levels\\\\l01\\misc.ini", "levels/l01/misc.ini"},
      {"a/./b/", "a/b"},
      {"x.PAK", "x.PAK"},
      {"../x", nullptr},
      {"a\\..\\..\\x", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"\\\\server\\share", nullptr},
      {"C:\\x", nullptr},
      {"c:x", nullptr},
      {"", nullptr},
      {"./", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    const bool ok = mapDataName(c.name, out);
    EXPECT_EQ(ok, c.mapped != nullptr) << c.name;
    // The output is compared only when the mapping succeeds; what a refused call leaves in out is
    // not checked.
    if (ok && c.mapped) {
      EXPECT_EQ(out, c.mapped) << c.name;
    }
  }
}

TEST(NamesTest, ResolvesMixedCaseAgainstTheFolder) {
  // mkdtemp replaces the trailing XXXXXX with a unique suffix and creates the folder, so runs side
  // by side do not share files.
  char pattern[] = "/tmp/zib2-names-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // root ends in a slash, so each expected result is a plain concatenation with the on-disk
  // spelling.
  const std::string root = std::string(pattern) + "/";
  std::filesystem::create_directories(root + "Levels/L01");
  std::ofstream(root + "Levels/L01/Misc.INI") << "x";
  EXPECT_EQ(resolveBelow(root, "levels/l01/misc.ini"), root + "Levels/L01/Misc.INI");
  EXPECT_EQ(resolveBelow(root, "Levels/L01/Misc.INI"), root + "Levels/L01/Misc.INI");
  // A missing part keeps the rest as given, to name a file to create.
  EXPECT_EQ(resolveBelow(root, "LEVELS/new/File.txt"), root + "Levels/new/File.txt");
  std::filesystem::remove_all(root);
}

TEST(NamesTest, CaseFoldingIsAsciiOnly) {
  EXPECT_TRUE(equalsNoCase("ZIB2sg", "zib2SG"));
  // Both bytes lie above 0x7F, so ASCII-only folding keeps them unequal even though they differ
  // only in the 0x20 bit.
  EXPECT_FALSE(equalsNoCase("\xC4", "\xE4"));
  EXPECT_TRUE(startsWithNoCase("ZIB2SG3", "zib2sg"));
  // A prefix longer than the text is never a match.
  EXPECT_FALSE(startsWithNoCase("ZIB", "zib2sg"));
}

TEST(Text16Test, RoundTripsThroughUtf8) {
  // The text mixes ASCII, two- and three-byte letters and one letter outside the 16-bit plane,
  // which needs a surrogate pair.
  const char16_t text[] = u"Zib - Quenby 2/\u00e4\u20ac\U0001F600";
  const std::string utf8 = utf16ToUtf8(text);
  EXPECT_EQ(utf8, "Zib - Quenby 2/\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8ToUtf16(utf8), std::u16string(text));
  // EF BF BD is the UTF-8 form of U+FFFD, which stands in for the unpaired surrogate while the
  // following letter is kept.
  EXPECT_EQ(utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // a lone surrogate
  EXPECT_EQ(utf8ToUtf16("\xFFok"), u"\uFFFDok");
}

}  // namespace
