/*
 * Turns a stack of file tokenizers into one preprocessed token stream. nextProcessed reads from
 * the innermost macro expansion first, then from the current file, and resumes the includer when
 * an included file ends. Identifiers named by #define become a copy of their value, macro names
 * start an expansion, and '#' runs a directive. next adds the pushed-back token and the token
 * budget. Limits on nesting and work end runaway input through error, which names the position and
 * the active expansions.
 */
#include "core/PPTokenizer.h"

#include <iostream>
#include <ostream>

#include "core/TextError.h"
#include "core/platform/mem.h"

namespace {

// Separator line written before and after each dump.
const char* const kPPRule = " // ---------------------------------------------------------------------------";

// Counts one level of argument reading for as long as it lives.
struct NestingScope {
  // expandMacro scopes parseArgs with one, so the count falls back even when a trapped fatal error
  // throws.
  explicit NestingScope(int32_t& n) : n(n) { ++n; }
  ~NestingScope() { --n; }
  int32_t& n;
};

}  // namespace

PPTokenizer::PPTokenizer(const char* source) : _main(source), _current(&_main) {}

// The included tokenizers are deleted before the cached texts they were given are freed.
PPTokenizer::~PPTokenizer() {
  if (_current != &_main) delete _current;
  for (Tokenizer* t : _includeStack)
    if (t != &_main) delete t;
  for (auto& [path, file] : _includeCache)
    if (file.data) memFree(file.data);
}

bool PPTokenizer::canConcatenate(const Token& a, const Token& b) {
  if (a.getKind() == b.getKind()) return true;
  // An identifier may still take a digits-only string: with 12 it passes, and with 1a the loop
  // rejects it.
  if (!a.isIdent() || !b.isString()) return false;
  const eString& text = b.getText();
  for (int32_t i = 0; i < text.length(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

eString PPTokenizer::resolveIncludePath(const eString& includingFile, const eString& name) {
  eString path = name;
  // Example: including file levels/a/main.txt and name defs.txt give cut 9 and the path
  // levels/a/defs.txt.
  if (name.findChar('/') < 0 && name.findChar('\\') < 0) {
    // An inline text has no directory, whatever characters it holds.
    int32_t cut = 0;
    if (!includingFile.startsWith("?"))
      for (int32_t i = 0; i < includingFile.length(); ++i)
        if (includingFile[i] == '/' || includingFile[i] == '\\') cut = i + 1;
    path = includingFile.left(cut) + name;
  }
  // An include always names a file: a leading '?' must not turn it into an
  // inline text, which would point into this short-lived string.
  return path.startsWith("?") ? "./" + path : path;
}

namespace {

std::string key(const eString& name) { return std::string(name.c_str(), size_t(name.length())); }

}  // namespace

const DefineEntry* PPTokenizer::findDefine(const eString& name) const {
  const auto found = _defineIndex.find(key(name));
  return found == _defineIndex.end() ? nullptr : &_defines[found->second];
}

const TArray<int32_t>* PPTokenizer::findMacro(const eString& name) const {
  const auto found = _macroIndex.find(key(name));
  return found == _macroIndex.end() ? nullptr : &found->second;
}

void PPTokenizer::spend(int64_t& used, int64_t limit, const char* what, const Token* token) {
  if (++used <= limit) return;
  const eString message = eString::format("too much preprocessor work: more than %lld %s", static_cast<long long>(limit), what);
  error(message.c_str(), token);
}

eRef<Token> PPTokenizer::next(bool skipEol) {
  // A pushed-back end-of-line is dropped when the caller skips them, and a returned pushed-back
  // token costs no budget.
  if (_ungetToken && !(skipEol && _ungetToken->isEol())) {
    eRef<Token> t = _ungetToken;
    _ungetToken = nullptr;
    return t;
  }
  _ungetToken = nullptr;
  eRef<Token> t = nextProcessed(skipEol);
  // Every processed token counts: with the default budget of 1 << 24, the 16777217th token is
  // fatal.
  spend(_used.tokens, _budget.tokens, "tokens", t);
  return t;
}

eRef<Token> PPTokenizer::nextProcessed(bool skipEol) {
  // Directives and macro calls produce no token themselves: read on.
  for (;;) {
    eRef<Token> t;
    // The innermost expansion answers first; a used-up one is popped and the next outer one is
    // asked.
    while (_expansions.count > 0) {
      t = _expansions[_expansions.count - 1]->nextToken(skipEol, *this);
      if (t) break;
      _expansions.pop();
    }
    while (!t) {
      t = _current->next(skipEol);
      if (!t->isEof()) break;
      // Only the main file's end is returned; an included file's end resumes its includer.
      if (_current == &_main) return t;
      delete _current;
      _current = _includeStack.pop();
      t = nullptr;
    }
    if (t->isIdent()) {
      if (const DefineEntry* d = findDefine(t->getText()))
        return eRef<Token>(new Token(t->getFile(), t->getLine(), d->value->getKind(), d->value->getText()));
      if (!findMacro(t->getText())) return t;
      expandMacro(t);
    } else if (t->is("#")) {
      directive();
    } else {
      return t;
    }
  }
}

void PPTokenizer::expandMacro(const eRef<Token>& t) {
  // Argument reading re-enters the preprocessor, so its levels count toward the 256 together with
  // the running expansions.
  if (_expansions.count + _argumentNesting >= kMaxMacroNesting) error("macro nesting too deep", t);
  spend(_used.expansions, _budget.expansions, "macro expansions", t);
  eRef<MacroExpandContext> context = new MacroExpandContext;
  {
    NestingScope scope(_argumentNesting);
    context->parseArgs(*this);
  }
  Macro* chosen = nullptr;
  const TArray<int32_t>& versions = *findMacro(t->getText());
  // Redefinition checks allow one version per arity, so at most one matches: m(a, b) needs arity
  // 2.
  for (int32_t i : versions)
    if (_macros[i]->arity() == context->argCount()) chosen = _macros[i];
  if (!chosen) {
    std::string message = std::string("version of macro ") + t->getText().c_str() + "/" +
                          std::to_string(context->argCount()) + " not found.\npossibilities:\n";
    for (int32_t i : versions) (message += _macros[i]->toString().c_str()) += "\n";
    error(message.c_str(), t);
  }
  // An empty body makes the call vanish.
  if (!chosen->hasBody()) return;
  context->setMacro(chosen);
  // From here nextProcessed draws the body tokens through this context until it is used up.
  _expansions.append(context);
}

void PPTokenizer::directive() {
  // Directive words come straight from the current file tokenizer, bypassing defines, macros and
  // any pushed-back token.
  eRef<Token> d = _current->next(true);
  if (d->is("define")) {
    eRef<Token> name = _current->next(true);
    // The value is a single raw token, not replaced even if it names another define.
    eRef<Token> value = _current->next(true);
    // A second define of a name is fatal even with the same value; the index stored is the
    // position that the next append fills.
    if (!_defineIndex.emplace(key(name->getText()), _defines.count).second) error("duplicated define", name);
    _defines.append(DefineEntry{name->getText(), value});
  } else if (d->is("include")) {
    include(_current->next(true));
  } else if (d->is("macro")) {
    eRef<Macro> macro = new Macro;
    eRef<Token> name = macro->parse(*_current);
    TArray<int32_t>& versions = _macroIndex[key(macro->getName())];
    for (int32_t i : versions)
      if (_macros[i]->equals(*macro)) error(("macro redefinition: " + macro->toString()).c_str(), name);
    // The index gets the count first, which is the place the macro takes in _macros on the next
    // line.
    versions.append(_macros.count);
    _macros.append(macro);
  } else {
    error("invalid preprocessor directive", d);
  }
}

void PPTokenizer::include(const eRef<Token>& name) {
  if (!name->isString()) error("string expected", name);
  // Fatal once 64 includers are stacked; after that, every include counts against the budget,
  // including one served from the cache.
  if (_includeStack.count >= kMaxIncludeDepth) error("include nesting too deep", name);
  spend(_used.includes, _budget.includes, "included files", name);
  const eString path = resolveIncludePath(_current->getFileName(), name->getText());
  // One copy per file, however often it is included.
  CachedFile& file = _includeCache[key(path)];
  // The text is loaded at the first include of a path; later includes build a new tokenizer over
  // the same copy.
  if (!file.data) file.data = FileTokenizer::loadText(path.c_str(), &file.size);
  _includeStack.append(_current);
  _current = new FileTokenizer(path, file.data, file.size);
}

void PPTokenizer::ungetToken(const eRef<Token>& token) {
  // A null or end-of-file token is ignored and leaves any earlier pushed-back token in place.
  if (token && !token->isEof()) _ungetToken = token;
}

bool PPTokenizer::hasMoreTokens() {
  if (_ungetToken || _current->hasMoreTokens()) return true;
  for (int32_t i = _includeStack.count - 1; i >= 0; --i)
    if (_includeStack[i]->hasMoreTokens()) return true;
  return false;
}

void PPTokenizer::reset() {
  _ungetToken = nullptr;
  // Tokenizers are released as in the destructor; the include cache is left alone so that later
  // includes reuse it.
  if (_current != &_main) delete _current;
  for (Tokenizer* t : _includeStack)
    if (t != &_main) delete t;
  _includeStack.clear();
  _main.reset();
  _current = &_main;
  _defines.clear();
  _defineIndex.clear();
  _macros.clear();
  _macroIndex.clear();
  _expansions.clear();
  // The used counts restart at zero, while _budget keeps any value set by setBudget.
  _used = {0, 0, 0};
}

void PPTokenizer::error(const char* message, const Token* token) {
  // The position reported is the current file's, not the token's, which the token part adds.
  const eString file = _current->getFileName();
  const int line = _current->getLine();
  if (_expansions.count == 0) {
    if (token)
      E_TEXT_FATAL("PPTokenizer error: %s(%i): %s\ntoken:\n%s", file.c_str(), line, message, token->toString().c_str());
    E_TEXT_FATAL("PPTokenizer error: %s(%i): %s", file.c_str(), line, message);
  }
  eString contexts;
  // Active expansions are listed outermost first, each with the body token it had reached.
  for (const eRef<MacroExpandContext>& c : _expansions) contexts += "\n     -   " + c->describe();
  if (token)
    E_TEXT_FATAL("PPTokenizer error: %s(%i): %s\nwhile expanding macro: %s\ntoken:\n%s\n", file.c_str(), line, message,
            contexts.c_str(), token->toString().c_str());
  E_TEXT_FATAL("PPTokenizer error: %s(%i): %s\nwhile expanding macro: %s\n", file.c_str(), line, message,
          contexts.c_str());
}

void PPTokenizer::dump(std::ostream& os) {
  os << kPPRule << '\n';
  os << "PPTokenizer: file: " << _main.getFileName() << "(" << _main.getLine() << ")." << '\n';
  if (_ungetToken) os << "ungetToken: " << _ungetToken->toString() << '\n';
  if (_expansions.count > 0) {
    os << "macro expand context: ";
    for (const eRef<MacroExpandContext>& c : _expansions) os << "\n     -   " << c->describe();
    os << '\n';
  }
  if (_includeStack.count > 0) {
    os << "include files context: " << '\n';
    for (int32_t i = 0; i < _includeStack.count; ++i)
      os << "#" << i << ": " << _includeStack[i]->getFileName() << "(" << _includeStack[i]->getLine() << ")" << '\n';
  }
  os << kPPRule << '\n';
}

void dumpPreprocessedFile(const eString& path) { dumpPreprocessedFile(path, std::cout); }

void dumpPreprocessedFile(const eString& path, std::ostream& os) {
  os << kPPRule << '\n';
  PPTokenizer pp(path.c_str());
  int32_t tokens = 0;
  int32_t lines = 0;
  bool previousEol = false;
  bool previousIdent = false;
  for (;;) {
    // End-of-line tokens are kept so that the output follows the preprocessed lines.
    eRef<Token> t = pp.next(false);
    if (t->isEof()) break;
    ++tokens;
    if (t->isString()) {
      os << '"' << t->getText() << '"';
    } else if (t->isEol()) {
      // Runs of end-of-lines give one newline and count as one line, while every token,
      // end-of-lines included, counts in tokens.
      if (!previousEol) {
        os << '\n';
        ++lines;
      }
    } else if (t->isIdent()) {
      // A space goes only between two adjacent identifiers, which would otherwise run together.
      if (previousIdent) os << ' ';
      os << t->getText();
    } else if (t->is("=")) {
      os << " = ";
    } else {
      os << t->getText();
    }
    previousEol = t->isEol();
    previousIdent = t->isIdent();
  }
  os << kPPRule << '\n' << tokens << " tokens and " << lines << " lines." << '\n';
}
