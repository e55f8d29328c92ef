#pragma once
// The lexer: tokens from one whole file held in memory, or from an inline
// text given as "?text".
#include <cstdint>

#include "core/Token.h"
#include "core/Tokenizer.h"

class FileTokenizer : public Tokenizer {
 public:
  // A source starting with '?' is an inline text: the rest of the argument,
  // neither copied nor owned (the caller keeps it alive). Anything else is a
  // path, loaded whole through the file layer and descrambled when it is one
  // of the scrambled files read from disk.
  explicit FileTokenizer(const char* source);
  // Reads a text held by someone else (an included file's one cached copy).
  FileTokenizer(const eString& name, const char* data, int32_t size);
  ~FileTokenizer() override;
  FileTokenizer(const FileTokenizer&) = delete;
  FileTokenizer& operator=(const FileTokenizer&) = delete;

  eRef<Token> next(bool skipEol) override;
  void ungetToken(const eRef<Token>& token) override;
  bool hasMoreTokens() override;
  void reset() override;
  eString getFileName() override { return _fileName; }
  int getLine() override { return _line; }
  [[noreturn]] void error(const char* message, const Token* token) override;
  void dump(std::ostream& os) override;

  // Writes every token returned by next to the standard output stream.
  void setTrace(bool on) { _trace = on; }
  bool isAtEnd() const { return _pushback == 0 && _pos == _size; }
  // The source's length in bytes.
  int32_t size() const { return _size; }
  // ASCII letters, '_' and the 18 Polish letters of code page 1250.
  static bool isIdentStart(unsigned char c);
  // A file whole, descrambled when it is one of the scrambled files read
  // from disk; the caller frees it with memFree.
  static char* loadText(const char* path, int32_t* size);
  // The name messages and tokens give a source: a path as it stands, an
  // inline text as '?' and its start (line ends as blanks, at most
  // kInlineNameLength characters, "..." when cut), so that a message about a
  // long inline text still shows its reason.
  static eString sourceName(const char* source);
  static constexpr int32_t kInlineNameLength = 40;

 private:
  eRef<Token> readToken(bool skipEol);
  eRef<Token> makeToken(int32_t line, int32_t kind, const eString& text) const;
  unsigned char readChar();
  void pushBack(unsigned char c) { _pushback = static_cast<char>(c); }
  // Skips to the end of the line; true when a newline ended the comment.
  bool skipLineComment();
  // Skips a block comment; true when it spanned lines.
  bool skipBlockComment();
  eRef<Token> readString();
  eRef<Token> readNumber(unsigned char first, bool negative);

  int32_t _size = 0;
  int32_t _pos = 0;
  char* _data = nullptr;
  eRef<Token> _ungetToken;
  eString _fileName;
  int32_t _line = 1;
  bool _trace = false;
  bool _ownsData = false;
  char _pushback = 0;
};
