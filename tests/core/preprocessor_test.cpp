/*
 * Tests PPTokenizer, which reads source text and replaces #define names and #macro calls. Macro
 * versions are chosen by argument count, arguments are expanded, bodies nest, "{ }" bodies keep
 * their line ends, and "##" pastes tokens. The file also checks include-path resolution,
 * ungetToken, reset, the dump output and the fatal errors. The death tests run each source in a
 * child process and match the exit code 1 and the message, which names the error, the line in
 * parentheses and the offending token. The last two tests bound the work: they check the step
 * budgets, and that reading many names takes time close to plain lexing.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/PPTokenizer.h"
#include "tests/core/text_support.h"
#include "tools/HostileText.h"

using namespace text_test;

namespace {

class PreprocessorTest : public GermanLocaleTest {};

using Texts = std::vector<std::string>;

// Builds a tokenizer over the source and returns the token texts; skipEol true leaves out line-end
// tokens.
Texts preprocess(const char* source, bool skipEol = true) {
  PPTokenizer pp(source);
  return texts(pp, skipEol);
}

TEST_F(PreprocessorTest, DefinesGiveOneTokenOnTheUsersLine) {
  // Each replacement takes the line where the name is used (5 or 7), not the line of its define.
  PPTokenizer pp("?#define A 5\n#define S \"x y\"\n#define N -3\n\nA S N\n#define A2 B #define B 7\nA2 B");
  const std::vector<Tok> expected = {{TOKEN_NUMBER, "5", 5},   {TOKEN_STRING, "x y", 5}, {TOKEN_NUMBER, "-3", 5},
                                     {TOKEN_EOL, "<eol>", 5},  {TOKEN_IDENT, "B", 7},    {TOKEN_NUMBER, "7", 7},
                                     {TOKEN_EOF, "<eof>", 7}};
  // A define naming another define yields that name as it stands.
  std::vector<Tok> got;
  for (const Tok& t : readAll(pp, false))
    if (!(t.kind == TOKEN_EOL && t.line != 5)) got.push_back(t);
  EXPECT_EQ(got, expected);
}

// M(1) picks the one-argument version, M(1, 2) the two-argument one, and M(x, ) the one-argument
// one because of the trailing comma; E() expands to nothing.
TEST_F(PreprocessorTest, MacroVersionsByArgumentCount) {
  const char* src =
      "?#macro M(a) { one a }\n"
      "#macro M(a, b) two a b\n"
      "#macro E() {}\n"
      "#macro T(a, ) t a\n"
      "M(1) M(1, 2) E() M(x, ) T(q) end";
  // A comma before the closing parenthesis is accepted in both lists.
  EXPECT_EQ(preprocess(src), (Texts{"one", "1", "two", "1", "2", "one", "x", "t", "q", "end"}));
}

// K becomes 9 in the argument, and ID(z) inside PAIR's body expands again, so only "9" and "z"
// remain.
TEST_F(PreprocessorTest, ArgumentsAreExpandedAndBodiesNest) {
  const char* src =
      "?#define K 9\n"
      "#macro ID(a) a\n"
      "#macro PAIR(a, b) { ID(a) ID(b) }\n"
      "PAIR(K, ID(z))";
  EXPECT_EQ(preprocess(src), (Texts{"9", "z"}));
}

TEST_F(PreprocessorTest, BraceBodyKeepsLineEndsAndInnerBraces) {
  // The outer braces mark the body and are dropped, while the inner "{ y }" stays as tokens.
  const char* src = "?#macro B() {\n  x { y }\n  z\n}\nB() w";
  EXPECT_EQ(preprocess(src, true), (Texts{"x", "{", "y", "}", "z", "w"}));
  // The line end after the directive's "}" comes first, then the body's own.
  EXPECT_EQ(preprocess(src, false),
            (Texts{"<eol>", "<eol>", "x", "{", "y", "}", "<eol>", "z", "<eol>", "w"}));
}

TEST_F(PreprocessorTest, TokenPasting) {
  const char* src =
      "?#macro CAT(a, b) a ## b\n"
      "#macro NUM(a) a ## \"12\"\n"
      "#macro THREE(a, b, c) a ## b ## c\n"
      "CAT(x, y) NUM(x) CAT(\"a\", \"b\") CAT(1, 2) THREE(p, q, r)";
  // An identifier pasted with the string "12" stays an identifier, two strings give a string, two
  // numbers give a number, and pastes chain.
  PPTokenizer pp(src);
  const std::vector<Tok> all = readAll(pp, true);
  // Five pasted tokens are checked; the sixth entry is left unchecked.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], (Tok{TOKEN_IDENT, "xy", 4}));
  EXPECT_EQ(all[1], (Tok{TOKEN_IDENT, "x12", 4}));
  EXPECT_EQ(all[2], (Tok{TOKEN_STRING, "ab", 4}));
  EXPECT_EQ(all[3], (Tok{TOKEN_NUMBER, "12", 4}));
  EXPECT_EQ(all[4], (Tok{TOKEN_IDENT, "pqr", 4}));
}

TEST_F(PreprocessorTest, CanConcatenate) {
  Token ident("f", 1, TOKEN_IDENT, "x");
  Token number("f", 1, TOKEN_NUMBER, "1");
  // Pasting is allowed for identifier plus identifier and for identifier plus an all-digit string.
  // It is refused for identifier plus number, for a string containing letters, and for a string
  // placed first.
  EXPECT_TRUE(PPTokenizer::canConcatenate(ident, ident));
  EXPECT_FALSE(PPTokenizer::canConcatenate(ident, number));
  EXPECT_TRUE(PPTokenizer::canConcatenate(ident, Token("f", 1, TOKEN_STRING, "12")));
  EXPECT_FALSE(PPTokenizer::canConcatenate(ident, Token("f", 1, TOKEN_STRING, "1a")));
  EXPECT_FALSE(PPTokenizer::canConcatenate(Token("f", 1, TOKEN_STRING, "12"), ident));
}

TEST_F(PreprocessorTest, IncludePathResolution) {
  // A plain include name is resolved against the including file's directory, keeping that file's
  // separator, while a name with its own separator is used as it stands.
  EXPECT_EQ(PPTokenizer::resolveIncludePath("scripts/a/main.jix", "b.jix"), eString("scripts/a/b.jix"));
  EXPECT_EQ(PPTokenizer::resolveIncludePath("scripts\\main.jix", "b.jix"), eString("scripts\\b.jix"));
  EXPECT_EQ(PPTokenizer::resolveIncludePath("main.jix", "b.jix"), eString("b.jix"));
  EXPECT_EQ(PPTokenizer::resolveIncludePath("scripts/main.jix", "lib/b.jix"), eString("lib/b.jix"));
  EXPECT_EQ(PPTokenizer::resolveIncludePath("scripts/main.jix", "lib\\b.jix"), eString("lib\\b.jix"));
  // A base starting with '?' gives no directory, and an include starting with '?' gets the base
  // directory or "./" in front.
  EXPECT_EQ(PPTokenizer::resolveIncludePath("?a/b", "c.jix"), eString("c.jix"));
  EXPECT_EQ(PPTokenizer::resolveIncludePath("?a/b", "?c"), eString("./?c"));
  EXPECT_EQ(PPTokenizer::resolveIncludePath("dir/main.jix", "?c"), eString("dir/?c"));
}

TEST_F(PreprocessorTest, HasMoreTokensIgnoresAnUnfinishedExpansion) {
  PPTokenizer pp("?#macro M() { a b }\nM()");
  // After "a", "b" is still waiting inside the expansion, yet hasMoreTokens already reports false.
  EXPECT_EQ(pp.next(true)->getText(), eString("a"));
  EXPECT_FALSE(pp.hasMoreTokens());
  EXPECT_EQ(pp.next(true)->getText(), eString("b"));
}

TEST_F(PreprocessorTest, UngetTokenComesBackUnprocessed) {
  // The pushed-back "A" is returned as it is, without define replacement into "1".
  PPTokenizer pp("?#define A 1\nA x");
  eRef<Token> one = pp.next(true);
  pp.ungetToken(eRef<Token>(new Token("f", 1, TOKEN_IDENT, "A")));
  EXPECT_EQ(pp.next(true)->getText(), eString("A"));
  EXPECT_EQ(pp.next(true)->getText(), eString("x"));
}

TEST_F(PreprocessorTest, ResetForgetsDefinesAndMacros) {
  PPTokenizer pp("?#define A 1\n#macro M() m\nA M()");
  EXPECT_EQ(texts(pp), (Texts{"1", "m"}));
  // Reading again after reset must not count as a duplicate define, which would be fatal, so reset
  // must clear the defines and macros.
  pp.reset();
  EXPECT_EQ(texts(pp), (Texts{"1", "m"}));
}

TEST_F(PreprocessorTest, DumpShowsExpansions) {
  PPTokenizer pp("?#macro M(a) { a q }\nM(p)");
  // Reading one token leaves M's expansion open with "q" still to come, so the dump lists that
  // context.
  pp.next(true);
  std::ostringstream os;
  pp.dump(os);
  const std::string rule = " // " + std::string(75, '-') + "\n";
  EXPECT_EQ(os.str(), rule + "PPTokenizer: file: ?#macro M(a) { a q } M(p)(2).\n" +
                          "macro expand context: \n     -   M/1( p ): ?#macro M(a) { a q } M(p)(1): q\n" + rule);
}

TEST_F(PreprocessorTest, DumpPreprocessedFile) {
  std::ostringstream os;
  // The directive line comes out empty, a string is written without a following space, and the
  // count line closes the dump.
  dumpPreprocessedFile("?#define V 3\na = V\n\n\"s\" b c", os);
  const std::string rule = " // " + std::string(75, '-') + "\n";
  EXPECT_EQ(os.str(), rule + "\na = 3\n\"s\"b c" + rule + "9 tokens and 2 lines.\n");
}

// A source that must fail, with the regex its fatal message has to match.
struct PPError {
  const char* source;
  const char* pattern;
};

TEST(PreprocessorDeathTest, ErrorsAreFatalWithTheirFrame) {
  // Errors met while parsing a #macro definition come from FileTokenizer, and errors met while
  // expanding come from PPTokenizer; expansion errors also list the macro frames.
  const PPError cases[] = {
      {"?#define A 1\n#define A 1", "PPTokenizer error: .*\\(2\\): duplicated define\ntoken:\n.*\\(2\\): A\n"},
      {"?#include x", "PPTokenizer error: .*\\(1\\): string expected\ntoken:\n.*: x\n"},
      {"?#pragma", "PPTokenizer error: .*\\(1\\): invalid preprocessor directive\ntoken:\n.*: pragma\n"},
      {"?#macro M(a) a\n#macro M(b) b",
       "PPTokenizer error: .*\\(2\\): macro redefinition: M/1\\( b \\)\ntoken:\n.*\\(2\\): M\n"},
      {"?#macro M(a) a\n#macro M(a, b) a\nM()",
       "PPTokenizer error: .*\\(3\\): version of macro M/0 not found\\.\npossibilities:\nM/1\\( a \\)\nM/2\\( a, b \\)\n\n"
       "token:\n.*\\(3\\): M\n"},
      {"?#macro M(a) a\nM x", "PPTokenizer error: .*: \\( expected\ntoken:\n.*: x\n"},
      {"?#macro M(a) a\nM(x y)", "PPTokenizer error: .*: , expected\ntoken:\n.*: y\n"},
      {"?#macro C(a) a ## 1\nC(x)",
       "PPTokenizer error: .*\\(2\\): unable to concatenate .*\\(2\\): x and .*\\(1\\): 1\nwhile expanding macro: \n"
       "     -   C/1\\( x \\): .*\\(1\\): 1\n"},
      {"?#macro 5() x", "FileTokenizer error: .*\\(1\\): must be identifier for macro name - token: .*: 5\\.\n"},
      {"?#macro M x", "FileTokenizer error: .*: \\(expected - token: .*: x\\.\n"},
      {"?#macro M(1) x", "FileTokenizer error: .*: must be identifier for macro arg - token: .*: 1\\.\n"},
      {"?#macro M(a, a) x", "FileTokenizer error: .*: argname duplicated - token: .*: a\\.\n"},
      {"?#macro M(a b) x", "FileTokenizer error: .*: , expected - token: .*: b\\.\n"},
      {"?#macro M() { x", "FileTokenizer error: .*: unexpected end of file in definition of macro M - token: .*: M\\.\n"},
      {"?#macro R() { R() }\nR()", "PPTokenizer error: .*: macro nesting too deep\nwhile expanding macro: "},
  };
  for (const PPError& c : cases) {
    // Each case runs in a child process and must exit with code 1 and print matching text.
    EXPECT_EXIT(
        {
          prepareToDie();
          PPTokenizer pp(c.source);
          readAll(pp, true);
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.source;
  }
}

}  // namespace

namespace {

// Inputs under 1 KB that ask for billions of steps end at the budget, with
// the file and line, however little or much they produce.
TEST(PreprocessorDeathTest, WorkBeyondTheBudgetIsFatal) {
  const std::string silent = "?" + hostile_text::doublingMacros(31, "");
  const std::string loud = "?" + hostile_text::doublingMacros(31, "x");
  ASSERT_LT(silent.size(), 1024u);
  const struct {
    const std::string source;
    // The third field caps tokens, as the messages for 1000 and 20 show.
    PPBudget budget;
    const char* pattern;
  } cases[] = {
      {silent, PPTokenizer::kBudget, "PPTokenizer error: .*\\(32\\): too much preprocessor work: more than 1048576 macro expansions\n"},
      {loud, {1 << 20, 1 << 14, 1000}, "PPTokenizer error: .*\\(32\\): too much preprocessor work: more than 1000 tokens\n"},
      // A long body multiplies tokens with few expansions.
      {"?#macro L() { a b c d e f g h }\nL() L()\nL()", {1 << 20, 1 << 14, 20},
       "PPTokenizer error: .*\\(3\\): too much preprocessor work: more than 20 tokens\n"},
  };
  for (const auto& c : cases) {
    // Reads until EOF directly rather than through readAll, so its token cap cannot stop the loop
    // before the budget does.
    EXPECT_EXIT(
        {
          prepareToDie();
          PPTokenizer pp(c.source.c_str());
          pp.setBudget(c.budget);
          for (;;)
            if (pp.next(true)->isEof()) break;
        },
        ::testing::ExitedWithCode(1), c.pattern)
        << c.source;
  }
}

// Names are indexed: many defines, macro versions and parameters, and long
// pastes read in time linear in their size (a scan per name took minutes).
TEST_F(PreprocessorTest, ManyNamesReadInLinearTime) {
  using namespace hostile_text;
  const std::string defines = "?" + manyDefines(100000);
  const std::string macros = "?" + manyMacros(20000);
  // The reading helper stops at 10000 tokens.
  const std::string params = "?" + manyParameters(5000);
  const std::string paste = "?" + pasteChain(20000);
  // A scan per name made reading hundreds of times slower than lexing.
  const double lexing = lexSeconds({&defines, &macros, &params, &paste});
  Texts pasted;
  const double reading = cpuSeconds([&] {
    EXPECT_EQ(preprocess(defines.c_str()), (Texts{"0", "99999"}));
    EXPECT_EQ(preprocess(macros.c_str()), (Texts{"x", "y"}));
    // Each of the 5000 parameters yields one "a".
    EXPECT_EQ(preprocess(params.c_str()), Texts(5000, "a"));
    pasted = preprocess(paste.c_str());
  });
  ASSERT_EQ(pasted.size(), 1u);
  // The whole paste chain becomes one token of 40002 characters.
  EXPECT_EQ(pasted[0].size(), 40002u);
  // Reading may take at most 20 times the lexing time, plus one second of slack.
  EXPECT_LT(reading, 20 * lexing + 1);
}

}  // namespace
