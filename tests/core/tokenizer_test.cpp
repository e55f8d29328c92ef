/*
 * Tests the tokenizer family under the German locale, where a source that starts with '?' is read
 * as inline text instead of a file name. The lexer splits it into identifiers, numbers, strings,
 * symbols, line ends and a final end of file, each with its line. A table fixes comments, the
 * single string escape, when a minus joins a number and which bytes continue an identifier. Other
 * cases check token predicates, pushback, reset, the dump, and the fatal messages that name the
 * source, shortened for long inline texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/FileTokenizer.h"
#include "core/IniFile.h"
#include "core/PPTokenizer.h"
#include "tests/core/text_support.h"

using namespace text_test;

namespace {

// One-letter aliases of the token kinds keep the rows of the expected-token tables short.
constexpr int S = TOKEN_STRING, N = TOKEN_NUMBER, I = TOKEN_IDENT, Y = TOKEN_SYMBOL, L = TOKEN_EOL, E = TOKEN_EOF;

// One lexer case: the inline source, whether line ends are skipped, and every token expected up to
// and including the end of file.
struct LexCase {
  const char* source;
  bool skipEol;
  std::vector<Tok> expected;
};

class TokenizerTest : public GermanLocaleTest {};

TEST_F(TokenizerTest, EdgeTable) {
  // In these rows a minus joins a following digit even across a space or line end ("5 - 3" gives 5
  // and -3), but stays a symbol before a letter or at the end. A number takes one dot ("1.2.3"
  // splits) and may end in it, while a leading dot is a symbol.
  const LexCase cases[] = {
      {"?", false, {{E, "<eof>", 1}}},
      {"?a\nb", false, {{I, "a", 1}, {L, "<eol>", 1}, {I, "b", 2}, {E, "<eof>", 2}}},
      {"?a\nb", true, {{I, "a", 1}, {I, "b", 2}, {E, "<eof>", 2}}},
      // A block comment over three lines ends one line, on the line before its last.
      {"?x /* 1\n2\n3 */ y", false, {{I, "x", 1}, {L, "<eol>", 2}, {I, "y", 3}, {E, "<eof>", 3}}},
      {"?x /* 1\n2\n3 */ y", true, {{I, "x", 1}, {I, "y", 3}, {E, "<eof>", 3}}},
      {"?x /* c */ y", false, {{I, "x", 1}, {I, "y", 1}, {E, "<eof>", 1}}},
      {"?x/**/y /*/ */", false, {{I, "x", 1}, {I, "y", 1}, {E, "<eof>", 1}}},
      {"?x ; comment\ny", false, {{I, "x", 1}, {L, "<eol>", 1}, {I, "y", 2}, {E, "<eof>", 2}}},
      {"?x // comment\ny", false, {{I, "x", 1}, {L, "<eol>", 1}, {I, "y", 2}, {E, "<eof>", 2}}},
      {"?x // comment", false, {{I, "x", 1}, {E, "<eof>", 1}}},
      {"?\"a;b\"", false, {{S, "a;b", 1}, {E, "<eof>", 1}}},
      // The only escape is backslash before a double quote.
      {"?\"a\\\"b\"", false, {{S, "a\"b", 1}, {E, "<eof>", 1}}},
      {"?\"a\\n\"", false, {{S, "a\\n", 1}, {E, "<eof>", 1}}},
      {"?\"a\\\\\"b\"", false, {{S, "a\\\"b", 1}, {E, "<eof>", 1}}},
      {"?\"\"", false, {{S, "", 1}, {E, "<eof>", 1}}},
      {"?5 - 3", false, {{N, "5", 1}, {N, "-3", 1}, {E, "<eof>", 1}}},
      {"?5-a", false, {{N, "5", 1}, {Y, "-", 1}, {I, "a", 1}, {E, "<eof>", 1}}},
      {"?-\n7", false, {{N, "-7", 2}, {E, "<eof>", 2}}},
      {"?x-", false, {{I, "x", 1}, {Y, "-", 1}, {E, "<eof>", 1}}},
      {"?- ", false, {{Y, "-", 1}, {E, "<eof>", 1}}},
      {"?1.2.3", false, {{N, "1.2", 1}, {Y, ".", 1}, {N, "3", 1}, {E, "<eof>", 1}}},
      {"?.5", false, {{Y, ".", 1}, {N, "5", 1}, {E, "<eof>", 1}}},
      {"?1.", false, {{N, "1.", 1}, {E, "<eof>", 1}}},
      {"?1abc", false, {{N, "1", 1}, {I, "abc", 1}, {E, "<eof>", 1}}},
      // Code page 1250 letters: \xB9 and \xAF start and continue identifiers.
      {"?\xB9z_1\xAF \xE9", false, {{I, "\xB9z_1\xAF", 1}, {Y, "\xE9", 1}, {E, "<eof>", 1}}},
      {"?_a9+", false, {{I, "_a9", 1}, {Y, "+", 1}, {E, "<eof>", 1}}},
      {"?a/b", false, {{I, "a", 1}, {Y, "/", 1}, {I, "b", 1}, {E, "<eof>", 1}}},
      {"?/", false, {{Y, "/", 1}, {E, "<eof>", 1}}},
      {"?\t\r\v\f x \n", false, {{I, "x", 1}, {L, "<eol>", 1}, {E, "<eof>", 2}}},
  };
  for (const LexCase& c : cases) {
    FileTokenizer t(c.source);
    // Each source is lexed in full, and a failure prints its source.
    EXPECT_EQ(readAll(t, c.skipEol), c.expected) << "source: " << c.source;
  }
}

TEST_F(TokenizerTest, TokenPredicatesAndText) {
  Token ident("f.txt", 7, TOKEN_IDENT, "define");
  Token quoted("f.txt", 7, TOKEN_STRING, "define");
  // is matches only identifiers and symbols, case-sensitively; the same text as a string or number
  // never matches.
  EXPECT_TRUE(ident.is("define"));
  EXPECT_FALSE(ident.is("Define"));
  EXPECT_FALSE(quoted.is("define"));
  EXPECT_TRUE(Token("f", 1, TOKEN_SYMBOL, "#").is("#"));
  EXPECT_FALSE(Token("f", 1, TOKEN_NUMBER, "1").is("1"));
  // toString gives the file, the line in brackets, and the text.
  EXPECT_STREQ(ident.toString().c_str(), "f.txt(7): define");
}

TEST_F(TokenizerTest, HasMoreTokensConsumesLineEnds) {
  FileTokenizer t("?\n\n\nx");
  EXPECT_TRUE(t.hasMoreTokens());
  eRef<Token> x = t.next(false);
  EXPECT_EQ(x->getText(), eString("x"));
  EXPECT_EQ(x->getLine(), 4);
  EXPECT_FALSE(t.hasMoreTokens());
  EXPECT_TRUE(t.next(false)->isEof());
}

TEST_F(TokenizerTest, UngetTokenAndEolSkipping) {
  FileTokenizer t("?a\nb");
  eRef<Token> a = t.next(false);
  eRef<Token> eol = t.next(false);
  ASSERT_TRUE(eol->isEol());
  t.ungetToken(eol);
  // A pushed-back end of line is dropped by a reader that skips them.
  EXPECT_EQ(t.next(true)->getText(), eString("b"));
  t.ungetToken(a);
  t.ungetToken(t.next(true));  // the end of file is not held: 'a' stays pushed back
  // The very Token object pushed back is returned, not a new one.
  EXPECT_EQ(t.next(true).get(), a.get());
}

TEST_F(TokenizerTest, ResetRereadsFromTheStartAfterACharacterPushback) {
  FileTokenizer t("?ab+cd");
  EXPECT_EQ(t.next(true)->getText(), eString("ab"));  // '+' is now pushed back
  // reset also drops that pushed-back character, and the full token list follows from the start.
  t.reset();
  EXPECT_EQ(texts(t), (std::vector<std::string>{"ab", "+", "cd"}));
  // isAtEnd holds once the end of file has been read.
  EXPECT_TRUE(t.isAtEnd());
}

TEST_F(TokenizerTest, DumpShowsFileLineAndPushedBackToken) {
  FileTokenizer t("?a\nb");
  t.next(true);
  t.ungetToken(t.next(true));
  std::ostringstream os;
  t.dump(os);
  const std::string rule = " // " + std::string(75, '-') + "\n";
  // The inline source's line end shows as a space in its name, and the pushed-back "b" is listed
  // with its line.
  EXPECT_EQ(os.str(), rule + "FileTokenizer: file: ?a b(2).\nungetToken: ?a b(2): b\n" + rule);
}

struct LexError {
  const char* source;
  const char* message;
};

TEST(TokenizerDeathTest, LexicalErrorsNameFileAndLine) {
  const LexError cases[] = {
      {"?x \"abc", "FileTokenizer error: \\?x \"abc\\(1\\): open string\\.\n"},
      {"?\n\"ab\ncd\"", "FileTokenizer error: \\? \"ab cd\"\\(2\\): new line on open string\\.\n"},
      {"?a /* b\n", "FileTokenizer error: \\?a /\\* b \\(2\\): open comment '/\\*'\\.\\.\n"},
  };
  for (const LexError& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          FileTokenizer t(c.source);
          readAll(t, false);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.source;
  }
}

TEST(TokenizerDeathTest, AStaleErrnoAddsNoReason) {
  // A leftover errno must not add a "because" reason to a lexical error that no system call
  // caused.
  EXPECT_EXIT(
      {
        prepareToDie();
        errno = ENOENT;  // left over from an earlier failed open
        FileTokenizer t("?\"open");
        readAll(t, false);
      },
      ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("because")));
}

TEST(TokenizerDeathTest, ErrorWithTokenShowsIt) {
  // Given a token, error appends the token's own toString after the message.
  EXPECT_EXIT(
      {
        prepareToDie();
        FileTokenizer t("?key");
        eRef<Token> k = t.next(true);
        t.error("bad key", k);
      },
      ::testing::ExitedWithCode(1), "\\]: FileTokenizer error: \\?key\\(1\\): bad key - token: \\?key\\(1\\): key\\.\n");
}

}  // namespace

namespace {

// An inline text is named by its start in messages, so the reason of an
// error in a long one is never cut off the message buffer.
TEST(TokenizerDeathTest, LongInlineTextsAreNamedBriefly) {
  const std::string filler = "word word word word word word word word word\n// " + std::string(20000, 'x') + "\n";
  // The short name keeps the first 41 characters and adds "..."; the INI pattern's 13 characters
  // plus 28 x's make the same 41.
  const std::string name = "\\?word word word word word word word word \\.\\.\\.";
  const struct {
    std::string source;
    std::string pattern;
    int reader;  // 0: lexer, 1: preprocessor, 2: INI file
  } cases[] = {
      {"?" + filler + "\"open", "FileTokenizer error: " + name + "\\(3\\): open string\\.\n", 0},
      {"?" + filler + "#pragma", "PPTokenizer error: " + name + "\\(3\\): invalid preprocessor directive\ntoken:\n" + name + "\\(3\\): pragma\n", 1},
      {"?[a] k = 1 ; " + std::string(20000, 'x'), "\\]: \\?\\[a\\] k = 1 ; x{28}\\.\\.\\.: section <b> not found\\.\n", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          if (c.reader == 2) eIniFile(c.source.c_str()).getSection("b");
          FileTokenizer lexer(c.source.c_str());
          PPTokenizer pp(c.source.c_str());
          readAll(c.reader == 0 ? static_cast<Tokenizer&>(lexer) : pp, false);
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.pattern;
  }
  // sourceName turns the tabs and line ends of an inline text into spaces and leaves a file path
  // as it is.
  EXPECT_EQ(FileTokenizer::sourceName("?a\tb\nc"), eString("?a b c"));
  EXPECT_EQ(FileTokenizer::sourceName("dir/file.txt"), eString("dir/file.txt"));
}

}  // namespace
