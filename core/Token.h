#pragma once
// A token read from a text source: kind, text and where it was read.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

// The values are fixed: the script compiler and the readers compare them.
enum TokenKind : int32_t {
  TOKEN_STRING = 0,
  TOKEN_NUMBER = 1,
  TOKEN_IDENT = 2,
  TOKEN_SYMBOL = 3,
  TOKEN_EOL = 4,
  TOKEN_EOF = 5,
};

class Token : public eRefCounter {
 public:
  Token(const eString& fileName, int32_t line, int32_t kind, const eString& text);

  const eString& getFile() const { return _fileName; }
  int32_t getLine() const { return _line; }
  int32_t getKind() const { return _kind; }
  const eString& getText() const { return _text; }

  bool isString() const { return _kind == TOKEN_STRING; }
  bool isNumber() const { return _kind == TOKEN_NUMBER; }
  bool isIdent() const { return _kind == TOKEN_IDENT; }
  bool isSymbol() const { return _kind == TOKEN_SYMBOL; }
  bool isEol() const { return _kind == TOKEN_EOL; }
  bool isEof() const { return _kind == TOKEN_EOF; }

  // True for an identifier or symbol with exactly this text: a quoted
  // "define" is never the word define.
  bool is(const char* text) const;

  // "file(line): text", the form every error message shows.
  eString toString() const;

 private:
  eString _fileName;
  int32_t _line = 0;
  int32_t _kind = TOKEN_EOF;
  eString _text;
};
