/*
 * Stores each token's file, line, kind and text as given, and answers text tests and printed forms
 * from them.
 */
#include "core/Token.h"

Token::Token(const eString& fileName, int32_t line, int32_t kind, const eString& text)
    : _fileName(fileName), _line(line), _kind(kind), _text(text) {}

bool Token::is(const char* text) const {
  return (_kind == TOKEN_IDENT || _kind == TOKEN_SYMBOL) && _text.equalsText(text);
}

eString Token::toString() const {
  return _fileName + "(" + eString(_line) + "): " + _text;
}
