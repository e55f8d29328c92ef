#pragma once
// The preprocessor every token reader opens: #define, #include, #macro and
// "##" pasting over a stack of file tokenizers.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/FileTokenizer.h"
#include "core/Macro.h"
#include "core/lang/TArray.h"

struct DefineEntry {
  eString name;
  eRef<Token> value;
};
template <>
struct eRelocatable<DefineEntry> : std::true_type {};

// The most work one top-level file may ask of the preprocessor, far above
// what any real script needs, so that macros or includes that multiply end in
// an error instead of running for hours or filling memory.
struct PPBudget {
  int64_t expansions = 1 << 20;  // macro calls expanded
  int64_t includes = 1 << 14;    // files included, each time anew
  int64_t tokens = 1 << 24;      // tokens handed out
};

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
  // Forgets defines and macros, rewinds and renews the budget; cached
  // includes are reused, not reloaded.
  void reset() override;
  eString getFileName() override { return _current->getFileName(); }
  int getLine() override { return _current->getLine(); }
  // The top-level source's length in bytes (included files not counted).
  int32_t sourceSize() const { return _main.size(); }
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
  static constexpr PPBudget kBudget{};
  // Tests use a smaller budget to reach its ends quickly.
  void setBudget(const PPBudget& budget) { _budget = budget; }

 private:
  friend class MacroExpandContext;
  // A file's one copy, loaded at its first include.
  struct CachedFile {
    char* data = nullptr;
    int32_t size = 0;
  };
  // next without the token count.
  eRef<Token> nextProcessed(bool skipEol);
  const DefineEntry* findDefine(const eString& name) const;
  // The versions of a macro in definition order; null when there is none.
  const TArray<int32_t>* findMacro(const eString& name) const;
  void directive();
  void include(const eRef<Token>& name);
  // Counts one unit of work; fatal past the budget.
  void spend(int64_t& used, int64_t limit, const char* what, const Token* token);
  // Expands a call of the macro named by t; false when the call vanishes.
  void expandMacro(const eRef<Token>& t);

  eRef<Token> _ungetToken;
  FileTokenizer _main;
  TArray<DefineEntry> _defines;
  TArray<eRef<Macro>> _macros;
  // Names to their places in _defines and _macros, so that lookups do not
  // grow with the number of names.
  std::unordered_map<std::string, int32_t> _defineIndex;
  std::unordered_map<std::string, TArray<int32_t>> _macroIndex;
  std::unordered_map<std::string, CachedFile> _includeCache;
  // The includers of _current, outermost first; all but _main are owned.
  TArray<Tokenizer*> _includeStack;
  Tokenizer* _current = nullptr;
  PPBudget _budget = kBudget;
  PPBudget _used = {0, 0, 0};
  TArray<eRef<MacroExpandContext>> _expansions;
  int32_t _argumentNesting = 0;
};

// Writes the preprocessed token stream of a file (the "-pp=" option), to the
// standard output stream unless another is given.
void dumpPreprocessedFile(const eString& path);
void dumpPreprocessedFile(const eString& path, std::ostream& os);
