/*
 * Checks eLang, which reads a UTF-16LE language file from memory into tag entries that hold one
 * text per declared language. It converts tags joined by '#' into wide text in the chosen
 * language. langFile builds the file bytes and kHeader declares en and pl. The death tests run
 * each load or convert failure in a child process and match its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Lang.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "tests/core/text_support.h"

using namespace text_test;

namespace {

// The bytes of a UTF-16LE file holding text (line feeds become CR LF).
std::string langFile(const std::u16string& text, bool bom = false) {
  // The byte order mark U+FEFF is optional, and loading must give the same result either way.
  std::u16string units = bom ? u"\uFEFF" : u"";
  for (char16_t c : text) {
    if (c == u'\n') units += u'\r';
    units += c;
  }
  // The code units are copied as they lie in memory, which is UTF-16LE on a little-endian host, so
  // the byte count is twice the unit count.
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

const std::u16string kHeader = u"[lang/settings]\ncount = 2\nlang1 = en\nlang2 = pl\n";

void load(eLang& lang, const std::string& bytes) {
  // Error messages report the name passed here, as in "lang.ini: language <xx> not found".
  lang.loadMemory("lang.ini", bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::u16string wide(const eWString& s) { return std::u16string(s.c_str(), size_t(s.length())); }

class LangTest : public GermanLocaleTest {};

TEST_F(LangTest, ReadsTheSameWithAndWithoutByteOrderMark) {
  const std::u16string text = kHeader +
                              u"// comment\n\n"
                              u"[ hello ]\n"
                              u"  en = \"Hello\"\n"
                              u"// between the text lines\n"
                              u"pl = \"Cze\u015B\u0107 \"x\" \u2603\"\n"
                              u"[b]\nen = \"\"\npl = \"B\"\n";
  for (bool bom : {false, true}) {
    eLang lang;
    load(lang, langFile(text, bom));
    ASSERT_EQ(lang.languages().count, 2);
    EXPECT_EQ(lang.languages()[1], eString("pl"));
    EXPECT_EQ(wide(lang.convert("hello")), u"Hello");
    // '#' joins tags, and b's en text is empty, so "hello#b" reads just "Hello".
    EXPECT_EQ(wide(lang.convert("hello#b")), u"Hello");
    lang.setLanguage("pl");
    EXPECT_EQ(lang.languageIndex(), 1);
    // Only the first four units after the code and the last one are checked.
    EXPECT_EQ(wide(lang.convert("hello#b")), u"Cze\u015B\u0107 \"x\" \u2603B");
  }
}

TEST_F(LangTest, TagsInCodePage1250AndHasText) {
  eLang lang;
  load(lang, langFile(u"[lang/settings]\ncount =3\nlang1 = de\nlang2 = en\nlang3 =fr\n"
                      u"[\u0105\u017B]\nde = \"a\"\nen = \"b\"\nfr = \"c\"\n"
                      u"[]\nde = \"E\"\nen = \"e\"\nfr = \"\"\n"));
  // No language was chosen, so the default en, listed second, gives index 1.
  EXPECT_EQ(lang.languageIndex(), 1);
  // Tags are looked up by their code page 1250 bytes, not their UTF-16 form.
  ASSERT_NE(lang.lookup("\xB9\xAF"), nullptr);
  EXPECT_EQ(wide(lang.convert("\xB9\xAF")), u"b");
  // An empty part names the empty tag.
  EXPECT_EQ(wide(lang.convert("#\xB9\xAF")), u"eb");
  // hasText is true only when every part names a tag; an unknown part, an empty id or a trailing
  // '#' gives false.
  EXPECT_TRUE(lang.hasText("\xB9\xAF#\xB9\xAF"));
  EXPECT_FALSE(lang.hasText("\xB9\xAF#x"));
  EXPECT_FALSE(lang.hasText(""));
  EXPECT_FALSE(lang.hasText("\xB9\xAF#"));
  EXPECT_EQ(lang.lookup("x"), nullptr);
}

// A tag given twice answers with its first entry, in the table and in a copy
// of it that outlives the table it came from.
TEST_F(LangTest, TheFirstEntryOfATagAnswers) {
  eLang copy;
  {
    eLang lang;
    load(lang, langFile(kHeader + u"[a]\nen = \"1\"\npl = \"2\"\n[b]\nen = \"3\"\npl = \"4\"\n"
                                  u"[a]\nen = \"5\"\npl = \"6\"\n"));
    // Duplicate tags are kept as separate entries, but lookup answers with the first.
    ASSERT_EQ(lang.entries().count, 3);
    EXPECT_EQ(lang.lookup("a"), &lang.entries()[0]);
    EXPECT_EQ(lang.lookup("b"), &lang.entries()[1]);
    EXPECT_EQ(lang.lookup("A"), nullptr);
    // Lookup is case-sensitive, and a name with an embedded NUL does not match "a".
    EXPECT_EQ(lang.lookup(eString("a\0", 2)), nullptr);
    copy = lang;
  }
  // The copy was made before lang went out of scope and still answers on its own: a, b, a give 1,
  // 3, 1.
  EXPECT_EQ(wide(copy.convert("a#b#a")), u"131");
  // Loading again replaces the entries and their index.
  load(copy, langFile(kHeader + u"[c]\nen = \"7\"\npl = \"8\"\n"));
  EXPECT_EQ(copy.lookup("a"), nullptr);
  EXPECT_EQ(wide(copy.convert("c")), u"7");
}

TEST_F(LangTest, LanguageChoice) {
  eLang lang;
  EXPECT_EQ(lang.getLanguage(), eString("en"));
  lang.setLanguage("xx");  // only stored before loading
  EXPECT_EQ(lang.getLanguage(), eString("xx"));
  // The stored choice is checked only when a file loads, and the load then fails.
  EXPECT_EXIT(
      {
        prepareToDie();
        load(lang, langFile(kHeader));
      },
      ::testing::ExitedWithCode(1), "\\]: lang\\.ini: language <xx> not found\\.\n");
  lang.setLanguage("pl");
  load(lang, langFile(kHeader));
  EXPECT_EQ(lang.languageIndex(), 1);
  // After loading, setLanguage checks the name at once against the file's languages.
  EXPECT_EXIT(
      {
        prepareToDie();
        lang.setLanguage("de");
      },
      ::testing::ExitedWithCode(1), "\\]: language <de> not found\\.\n");
}

TEST_F(LangTest, LanguageOptionIsTakenWithoutEffect) {
  EXPECT_EQ(TypeInfo::getTypeInfo(0x7A567A56), &eLang::typeInfo);
  eRefMsg lang(eString("parseOption"), new eString2(eString("-lang=pl")));
  eRefMsg other(eString("parseOption"), new eString2(eString("-nomx")));
  eRefMsg notAnOption(eString("lang"), new eString2(eString("-lang=pl")));
  // The dispatcher answers 1 for a parseOption message carrying -lang= and -1 for any other option
  // or message name.
  EXPECT_EQ(eLang::typeInfo.dispatcher(nullptr, &lang), 1);
  EXPECT_EQ(eLang::typeInfo.dispatcher(nullptr, &other), -1);
  EXPECT_EQ(eLang::typeInfo.dispatcher(nullptr, &notAnOption), -1);
  EXPECT_TRUE(broadcastToClasses(&lang));
  // The option is accepted, yet theLang keeps its default language.
  EXPECT_EQ(theLang.getLanguage(), eString("en"));
}

struct LangError {
  std::string bytes;
  const char* pattern;
};

TEST(LangDeathTest, FormatErrors) {
  const std::u16string tag = u"[t]\nen = \"a\"\npl = \"b\"\n";
  const std::string good = langFile(kHeader + tag);
  // The cases in order: an odd byte count, a lone CR unit, a final LF CR instead of CR LF, a
  // missing settings section, a count line not written exactly as "count = ", counts of 0 and 8
  // against a maximum of 7, a skipped lang2, a line without brackets, pl before en, a missing
  // closing quote, a missing space, a truncated tag, a character code page 1250 cannot hold, and a
  // 1024-unit line.
  const LangError cases[] = {
      {good.substr(1), "\\]: lang\\.ini: invalid unicode file \\(size = [0-9]+\\)\\.\n"},
      {std::string("\r\0", 2), "\\]: lang\\.ini: invalid unicode file \\(size = 2\\)\\.\n"},
      {good.substr(0, good.size() - 4) + std::string("\n\0\r\0", 4), "\\]: lang\\.ini: must end with w-cr-lf\\.\n"},
      {langFile(u"[lang]\n"), "\\]: \\[lang/settings\\] not found\\.\n"},
      {langFile(u"[lang/settings]\n"), "\\]: \"count = \" expected\\.\n"},
      {langFile(u"[lang/settings]\ncount=3\n"), "\\]: \"count = \" expected\\.\n"},
      {langFile(u"[lang/settings]\ncount = 0\n"), "\\]: lang\\.ini: no languages\\.\n"},
      {langFile(u"[lang/settings]\ncount = 8\n"), "\\]: lang\\.ini: too many langs 8 \\(max 7\\)\\.\n"},
      {langFile(u"[lang/settings]\ncount = 2\nlang1 = en\nlang3 = pl\n"), "\\]: \"lang2 =\" expected\\.\n"},
      {langFile(kHeader + u"t\n"), "\\]: lang\\.ini\\(5\\): invalid tag <t>\\.\n"},
      {langFile(kHeader + u"[t]\npl = \"b\"\nen = \"a\"\n"), "\\]: lang\\.ini\\(6\\): en prefix expected\\.\n"},
      {langFile(kHeader + u"[t]\nen = \"a\"\npl = \"\u0107\n"),
       "\\]: lang\\.ini\\(7\\): bad format\\. \\(lang = \"xxx\" expected\\)\nlang: <pl>\nline: <pl = \"\xC4\x87>\\.\n"},
      {langFile(kHeader + u"[t]\nen = \"a\"\npl =\"bc\"\n"), "\\]: lang\\.ini\\(7\\): bad format\\."},
      {langFile(kHeader + u"[t]\nen = \"a\"\n"), "\\]: lang\\.ini: unexpected end of file\\.\n"},
      {langFile(kHeader + u"[\u0107\u0108]\n"), "\\]: lang\\.ini\\(5\\): 0x0108 is invalid ansi character name\\.\n"},
      {langFile(kHeader + u"[" + std::u16string(1022, u'x') + u"]\n"), "\\]: lang\\.ini\\(5\\): line too long\\.\n"},
  };
  for (const LangError& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          eLang lang;
          load(lang, c.bytes);
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.pattern;
  }
}

TEST(LangDeathTest, ConvertErrors) {
  eLang lang;
  load(lang, langFile(kHeader + u"[a]\nen = \"A\"\npl = \"\"\n[long]\nen = \"" + std::u16string(2048, u'x') +
                      u"\"\npl = \"\"\n"));
  // 2048 x's plus "A" make 2049 units, which still fit the conversion.
  EXPECT_EQ(lang.convert("long#a").length(), 2049);
  const std::string longTag(1024, 't');
  // A 1023-character tag is simply not found, while one of 1024 characters dies with an overrun
  // further down.
  EXPECT_FALSE(lang.hasText(longTag.substr(1).c_str()));
  const struct {
    std::string id;
    const char* pattern;
  } cases[] = {
      {"a#zz", "\\]: eLang::convert\\(\\): tag <a#zz> not found\\.\n"},
      {"long#long", "\\]: Lang\\.cpp\\([0-9]+\\): buffer overrun\\. \\(tag: long#long\\)\n"},
      {"a#" + longTag, "\\]: Lang\\.cpp\\([0-9]+\\): buffer overrun\\. \\(tag: a#t+\\)\n"},
  };
  // An unknown tag dies, "long#long" would need 4096 units, and the 1026-character id "a#" plus
  // 1024 t's overruns.
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          lang.convert(c.id.c_str());
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.id;
  }
  EXPECT_EXIT(
      {
        prepareToDie();
        lang.hasText(longTag.c_str());
      },
      ::testing::ExitedWithCode(1), "buffer overrun");
}

}  // namespace
