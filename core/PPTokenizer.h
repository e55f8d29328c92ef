#pragma once
// The preprocessor every token reader opens: #define, #include, #macro and
// "##" pasting over a stack of file tokenizers.
#include <cstdint>

#include "core/FileTokenizer.h"
#include "core/Macro.h"
#include "core/lang/TArray.h"

struct DefineEntry {
  eString name;
  eRef<Token> value;
};
template <>
struct eRelocatable<DefineEntry> : std::true_type {};

class PPTokenizer : public Tokenizer {
 public:
  // The same source forms as FileTokenizer: a path or "?text".
  explicit PPTokenizer(const char* source);
  ~PPTokenizer() override;
  PPTokenizer(const PPTokenizer&) = delete;
  PPTokenizer& operator=(const PPTokenizer&) = delete;

  eRef<Token> next(bool skipEol) override;
  // A pushed-back token comes back as it is, without define or macro processing.
  void ungetToken(const eRef<Token>& token) override;
  bool hasMoreTokens() override;
  // Forgets defines and macros and rewinds; cached includes are reused, not reloaded.
  void reset() override;
  eString getFileName() override { return _current->getFileName(); }
  int getLine() override { return _current->getLine(); }
  [[noreturn]] void error(const char* message, const Token* token) override;
  void dump(std::ostream& os) override;

  // Same kind, or an identifier followed by a string of digits only.
  static bool canConcatenate(const Token& a, const Token& b);
  // A name with '/' or '\' as written; any other relative to the including
  // file. A result starting with '?' gets "./" so that it stays a file name.
  static eString resolveIncludePath(const eString& includingFile, const eString& name);

  // Bounds on nesting, so that a macro or file that uses itself ends in an
  // error instead of exhausting memory or the stack.
  static constexpr int32_t kMaxMacroNesting = 256;
  static constexpr int32_t kMaxIncludeDepth = 64;

 private:
  friend class MacroExpandContext;
  const DefineEntry* findDefine(const eString& name) const;
  void directive();
  // Expands a call of the macro named by t; false when the call vanishes.
  void expandMacro(const eRef<Token>& t);

  eRef<Token> _ungetToken;
  FileTokenizer _main;
  TArray<DefineEntry> _defines;
  TArray<eRef<Macro>> _macros;
  TArray<FileTokenizer*> _includeCache;
  TArray<Tokenizer*> _includeStack;
  int32_t _includeCursor = 0;
  Tokenizer* _current = nullptr;
  TArray<eRef<MacroExpandContext>> _expansions;
  int32_t _argumentNesting = 0;
};

// Writes the preprocessed token stream of a file (the "-pp=" option), to the
// standard output stream unless another is given.
void dumpPreprocessedFile(const eString& path);
void dumpPreprocessedFile(const eString& path, std::ostream& os);
