#pragma once
// The token source interface that the file lexer and the preprocessor share.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Ref.h"
#include "core/lang/String.h"

class Token;

class Tokenizer {
 public:
  virtual ~Tokenizer() = default;
  // The next token; with skipEol true, end-of-line tokens are passed over.
  virtual eRef<Token> next(bool skipEol) = 0;
  // Pushes one token back; it replaces any token pushed back before.
  virtual void ungetToken(const eRef<Token>& token) = 0;
  virtual bool hasMoreTokens() = 0;
  virtual void reset() = 0;
  virtual eString getFileName() = 0;
  virtual int getLine() = 0;
  // Fatal: reports the message with the current file and line, and the token when given.
  [[noreturn]] virtual void error(const char* message, const Token* token) = 0;
  virtual void dump(std::ostream& os) = 0;
};
