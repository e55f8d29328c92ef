#include "core/FileTokenizer.h"

#include <cstring>
#include <string>
#include <ostream>
#include <iostream>

#include "core/Cp1250.h"
#include "core/Scramble.h"
#include "core/TextError.h"
#include "core/io/FS.h"
#include "core/platform/mem.h"

namespace {

// ASCII classes on purpose: the process locale must not change what a token is.
bool isBlank(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char* const kRule = " // ---------------------------------------------------------------------------";

}  // namespace

// Polish code page 1250 bytes count as letters, so identifiers may hold them.
bool FileTokenizer::isIdentStart(unsigned char c) { return isLetter(c) || c == '_' || isPolishLetterByte(c); }

FileTokenizer::FileTokenizer(const char* source) : _fileName(sourceName(source)) {
  // The text after '?' is used in place without copying, so it must outlive the tokenizer.
  if (source[0] == '?') {
    _data = const_cast<char*>(source + 1);
    _size = static_cast<int32_t>(std::strlen(source + 1));
    return;
  }
  _data = loadText(source, &_size);
  _ownsData = true;
}

FileTokenizer::FileTokenizer(const eString& name, const char* data, int32_t size)
    : _size(size), _data(const_cast<char*>(data)), _fileName(name) {}

char* FileTokenizer::loadText(const char* path, int32_t* size) {
  *size = 0;
  char* data = reinterpret_cast<char*>(eFS::loadFile(path, size, false));
  // A file taken from a pack is stored clear; only the disk copies are scrambled.
  if (!eFS::isGroupOpen() && isScrambledFileName(path)) scrambleBytes(data, *size);
  return data;
}

eString FileTokenizer::sourceName(const char* source) {
  if (source[0] != '?') return source;
  std::string name = "?";
  const char* p = source + 1;
  // The display name is '?' followed by the text's first bytes, with blanks shown as spaces, until
  // the name passes kInlineNameLength characters; '...' marks text left out.
  for (; *p && int32_t(name.size()) <= kInlineNameLength; ++p) name += isBlank(*p) ? ' ' : *p;
  if (*p) name += "...";
  return eString(name.data(), int32_t(name.size()));
}

FileTokenizer::~FileTokenizer() {
  if (_ownsData) memFree(_data);
}

// A zero pushback means none is pending, and _pos advances only when no byte is pending.
unsigned char FileTokenizer::readChar() {
  if (_pushback != 0) {
    const char c = _pushback;
    _pushback = 0;
    return static_cast<unsigned char>(c);
  }
  return static_cast<unsigned char>(_data[_pos++]);
}

eRef<Token> FileTokenizer::makeToken(int32_t line, int32_t kind, const eString& text) const {
  return eRef<Token>(new Token(_fileName, line, kind, text));
}

eRef<Token> FileTokenizer::next(bool skipEol) {
  eRef<Token> token;
  // A held EOL is dropped when the caller skips line ends, and a fresh token is read instead. Any
  // other held token is returned once and the slot is cleared.
  if (_ungetToken && !(skipEol && _ungetToken->isEol()))
    token = _ungetToken;
  else
    token = readToken(skipEol);
  _ungetToken = nullptr;
  if (_trace) std::cout << token->toString() << '\n' << std::flush;
  return token;
}

void FileTokenizer::ungetToken(const eRef<Token>& token) {
  // Null and EOF are never held: at the end, readToken yields EOF again anyway.
  if (token && !token->isEof()) _ungetToken = token;
}

bool FileTokenizer::hasMoreTokens() {
  if (_ungetToken) return true;
  // Reads with line ends skipped, so pending EOLs are consumed here; the token found waits in the
  // unget slot for next.
  eRef<Token> token = readToken(true);
  if (token->isEof()) return false;
  _ungetToken = token;
  return true;
}

void FileTokenizer::reset() {
  _pos = 0;
  _line = 1;
  _ungetToken = nullptr;
  _pushback = 0;
}

void FileTokenizer::error(const char* message, const Token* token) {
  if (token)
    E_TEXT_FATAL("FileTokenizer error: %s(%i): %s - token: %s.", _fileName.c_str(), _line, message,
            token->toString().c_str());
  E_TEXT_FATAL("FileTokenizer error: %s(%i): %s.", _fileName.c_str(), _line, message);
}

void FileTokenizer::dump(std::ostream& os) {
  os << kRule << '\n';
  os << "FileTokenizer: file: " << _fileName << "(" << _line << ")." << '\n';
  if (_ungetToken) os << "ungetToken: " << _ungetToken->toString() << '\n';
  os << kRule << '\n';
}

bool FileTokenizer::skipLineComment() {
  while (!isAtEnd()) {
    // Returns false when the text ends before a newline, so the caller reports no line end.
    if (readChar() == '\n') {
      ++_line;
      return true;
    }
  }
  return false;
}

bool FileTokenizer::skipBlockComment() {
  bool multiLine = false;
  unsigned char previous = 0;
  for (;;) {
    if (isAtEnd()) error("open comment '/*'.", nullptr);
    const unsigned char c = readChar();
    if (c == '\n') {
      ++_line;
      multiLine = true;
    }
    if (previous == '*' && c == '/') return multiLine;
    previous = c;
  }
}

eRef<Token> FileTokenizer::readString() {
  std::string text;
  bool escape = false;
  for (;;) {
    if (isAtEnd()) error("open string", nullptr);
    const unsigned char c = readChar();
    if (c == '\n') error("new line on open string", nullptr);
    // A backslash is kept unless a quote follows it. a\"b gives a"b and the string stays open,
    // while a\nb keeps both the backslash and the n.
    if (c == '\\') {
      if (escape) text += '\\';
      escape = true;
    } else if (c == '"') {
      if (!escape) break;
      text += '"';
      escape = false;
    } else {
      if (escape) text += '\\';
      text += static_cast<char>(c);
      escape = false;
    }
  }
  return makeToken(_line, TOKEN_STRING, eString(text.data(), int32_t(text.size())));
}

eRef<Token> FileTokenizer::readNumber(unsigned char first, bool negative) {
  std::string text;
  if (negative) text += '-';
  text += static_cast<char>(first);
  bool point = false;
  while (!isAtEnd()) {
    const unsigned char c = readChar();
    // At most one point is taken: 1.2.3 reads as 1.2, and the second point is pushed back for the
    // next token.
    if (isDigit(c) || (c == '.' && !point)) {
      point = point || c == '.';
      text += static_cast<char>(c);
    } else {
      pushBack(c);
      break;
    }
  }
  return makeToken(_line, TOKEN_NUMBER, eString(text.data(), int32_t(text.size())));
}

eRef<Token> FileTokenizer::readToken(bool skipEol) {
  for (;;) {
    if (isAtEnd()) return makeToken(_line, TOKEN_EOF, "<eof>");
    unsigned char c = readChar();
    bool atEnd = false;
    while (isBlank(c)) {
      if (c == '\n') {
        ++_line;
        // The EOL token carries the line it ends, hence _line - 1 after the increment.
        if (!skipEol) return makeToken(_line - 1, TOKEN_EOL, "<eol>");
      }
      if (isAtEnd()) {
        atEnd = true;
        break;
      }
      c = readChar();
    }
    if (atEnd) return makeToken(_line, TOKEN_EOF, "<eof>");

    if (c == '/') {
      if (isAtEnd()) return makeToken(_line, TOKEN_SYMBOL, "/");
      const unsigned char d = readChar();
      if (d == '*') {
        // However many lines the comment spans, it ends one line.
        if (skipBlockComment() && !skipEol) return makeToken(_line - 1, TOKEN_EOL, "<eol>");
        continue;
      }
      if (d == '/') {
        if (skipLineComment() && !skipEol) return makeToken(_line - 1, TOKEN_EOL, "<eol>");
        continue;
      }
      pushBack(d);
      return makeToken(_line, TOKEN_SYMBOL, "/");
    }
    if (c == ';') {
      if (skipLineComment() && !skipEol) return makeToken(_line - 1, TOKEN_EOL, "<eol>");
      continue;
    }
    if (c == '"') return readString();
    if (isIdentStart(c)) {
      std::string text;
      text += static_cast<char>(c);
      while (!isAtEnd()) {
        const unsigned char d = readChar();
        if (isIdentStart(d) || isDigit(d)) {
          text += static_cast<char>(d);
        } else {
          pushBack(d);
          break;
        }
      }
      return makeToken(_line, TOKEN_IDENT, eString(text.data(), int32_t(text.size())));
    }
    if (c == '-') {
      if (isAtEnd()) return makeToken(_line, TOKEN_SYMBOL, "-");
      // A minus before a number, blanks and line breaks between, is its sign.
      unsigned char d = readChar();
      // Line breaks crossed here give no EOL token: a '-' at a line's end followed by '7' on the
      // next line becomes -7.
      while (isBlank(d) && !isAtEnd()) {
        if (d == '\n') ++_line;
        d = readChar();
      }
      if (isDigit(d)) return readNumber(d, true);
      pushBack(d);
      return makeToken(_line, TOKEN_SYMBOL, "-");
    }
    if (isDigit(c)) return readNumber(c, false);
    // Any other byte, including non-letter bytes above 127, becomes a one-character symbol.
    return makeToken(_line, TOKEN_SYMBOL, eString(reinterpret_cast<const char*>(&c), 1));
  }
}
