#pragma once
// Shared helpers of the text reader tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <ctime>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/death_output.h"
#include "core/FileTokenizer.h"
#include "core/Token.h"
#include "core/Tokenizer.h"

namespace text_test {

struct Tok {
  int kind;
  std::string text;
  int line;
  bool operator==(const Tok&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.kind << ", \"" << t.text << "\", " << t.line << "}";
}

// Every token up to and including the end of file.
inline std::vector<Tok> readAll(Tokenizer& tokenizer, bool skipEol) {
  std::vector<Tok> out;
  for (;;) {
    eRef<Token> t = tokenizer.next(skipEol);
    out.push_back({t->getKind(), t->getText().c_str(), t->getLine()});
    if (t->isEof() || out.size() > 10000) return out;
  }
}

// The texts of every token before the end of file.
inline std::vector<std::string> texts(Tokenizer& tokenizer, bool skipEol = true) {
  std::vector<std::string> out;
  for (const Tok& t : readAll(tokenizer, skipEol))
    if (t.kind != TOKEN_EOF) out.push_back(t.text);
  return out;
}

// Processor seconds that f takes: a busy machine stretches them less than
// wall time.
template <class F>
double cpuSeconds(F f) {
  const std::clock_t start = std::clock();
  f();
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// Processor seconds the lexer alone takes over the texts: the linear
// baseline that the readers' times are held against.
inline double lexSeconds(std::initializer_list<const std::string*> texts) {
  return cpuSeconds([&] {
    for (const std::string* text : texts) {
      FileTokenizer lexer(text->c_str());
      while (!lexer.next(false)->isEof()) {
      }
    }
  });
}

// The process locale the desktop would set: a decimal comma and different
// character classes above ASCII. The readers must not notice it.
class GermanLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};


}  // namespace text_test
