#include "core/PPTokenizer.h"

#include <iostream>
#include <ostream>

#include "core/TextError.h"

namespace {

const char* const kRule = " // ---------------------------------------------------------------------------";

// Counts one level of argument reading for as long as it lives.
struct NestingScope {
  explicit NestingScope(int32_t& n) : n(n) { ++n; }
  ~NestingScope() { --n; }
  int32_t& n;
};

}  // namespace

PPTokenizer::PPTokenizer(const char* source) : _main(source), _current(&_main) {}

PPTokenizer::~PPTokenizer() {
  for (FileTokenizer* t : _includeCache) delete t;
}

bool PPTokenizer::canConcatenate(const Token& a, const Token& b) {
  if (a.getKind() == b.getKind()) return true;
  if (!a.isIdent() || !b.isString()) return false;
  const eString& text = b.getText();
  for (int32_t i = 0; i < text.length(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

eString PPTokenizer::resolveIncludePath(const eString& includingFile, const eString& name) {
  eString path = name;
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

const DefineEntry* PPTokenizer::findDefine(const eString& name) const {
  for (const DefineEntry& d : _defines)
    if (d.name == name) return &d;
  return nullptr;
}

eRef<Token> PPTokenizer::next(bool skipEol) {
  if (_ungetToken && !(skipEol && _ungetToken->isEol())) {
    eRef<Token> t = _ungetToken;
    _ungetToken = nullptr;
    return t;
  }
  _ungetToken = nullptr;
  // Directives and macro calls produce no token themselves: read on.
  for (;;) {
    eRef<Token> t;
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
      _current = _includeStack.pop();
      t = nullptr;
    }
    if (t->isIdent()) {
      if (const DefineEntry* d = findDefine(t->getText()))
        return eRef<Token>(new Token(t->getFile(), t->getLine(), d->value->getKind(), d->value->getText()));
      bool isMacro = false;
      for (const eRef<Macro>& m : _macros) isMacro = isMacro || m->getName() == t->getText();
      if (!isMacro) return t;
      expandMacro(t);
    } else if (t->is("#")) {
      directive();
    } else {
      return t;
    }
  }
}

void PPTokenizer::expandMacro(const eRef<Token>& t) {
  if (_expansions.count + _argumentNesting >= kMaxMacroNesting) error("macro nesting too deep", t);
  eRef<MacroExpandContext> context = new MacroExpandContext;
  {
    NestingScope scope(_argumentNesting);
    context->parseArgs(*this);
  }
  Macro* chosen = nullptr;
  eString possibilities;
  for (const eRef<Macro>& m : _macros) {
    if (m->getName() != t->getText()) continue;
    if (!chosen && m->arity() == context->argCount())
      chosen = m;
    else
      possibilities += m->toString() + "\n";
  }
  if (!chosen) {
    const eString message = "version of macro " + t->getText() + "/" + eString(context->argCount()) +
                            " not found.\npossibilities:\n" + possibilities;
    error(message.c_str(), t);
  }
  // An empty body makes the call vanish.
  if (!chosen->hasBody()) return;
  context->setMacro(chosen);
  _expansions.append(context);
}

void PPTokenizer::directive() {
  eRef<Token> d = _current->next(true);
  if (d->is("define")) {
    eRef<Token> name = _current->next(true);
    eRef<Token> value = _current->next(true);
    if (findDefine(name->getText())) error("duplicated define", name);
    _defines.append(DefineEntry{name->getText(), value});
  } else if (d->is("include")) {
    eRef<Token> s = _current->next(true);
    if (!s->isString()) error("string expected", s);
    if (_includeStack.count >= kMaxIncludeDepth) error("include nesting too deep", s);
    Tokenizer* included;
    if (_includeCursor < _includeCache.count) {
      included = _includeCache[_includeCursor];
    } else {
      const eString path = resolveIncludePath(_current->getFileName(), s->getText());
      FileTokenizer* opened = new FileTokenizer(path.c_str());
      _includeCache.append(opened);
      included = opened;
    }
    _includeStack.append(_current);
    _current = included;
    ++_includeCursor;
  } else if (d->is("macro")) {
    eRef<Macro> macro = new Macro;
    eRef<Token> name = macro->parse(*_current);
    for (const eRef<Macro>& m : _macros)
      if (m->equals(*macro)) error(("macro redefinition: " + macro->toString()).c_str(), name);
    _macros.append(macro);
  } else {
    error("invalid preprocessor directive", d);
  }
}

void PPTokenizer::ungetToken(const eRef<Token>& token) {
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
  _main.reset();
  _defines.clear();
  _includeStack.clear();
  _macros.clear();
  _expansions.clear();
  for (FileTokenizer* t : _includeCache) t->reset();
  _includeCursor = 0;
  _current = &_main;
}

void PPTokenizer::error(const char* message, const Token* token) {
  const eString file = _current->getFileName();
  const int line = _current->getLine();
  if (_expansions.count == 0) {
    if (token)
      E_TEXT_FATAL("PPTokenizer error: %s(%i): %s\ntoken:\n%s", file.c_str(), line, message, token->toString().c_str());
    E_TEXT_FATAL("PPTokenizer error: %s(%i): %s", file.c_str(), line, message);
  }
  eString contexts;
  for (const eRef<MacroExpandContext>& c : _expansions) contexts += "\n     -   " + c->describe();
  if (token)
    E_TEXT_FATAL("PPTokenizer error: %s(%i): %s\nwhile expanding macro: %s\ntoken:\n%s\n", file.c_str(), line, message,
            contexts.c_str(), token->toString().c_str());
  E_TEXT_FATAL("PPTokenizer error: %s(%i): %s\nwhile expanding macro: %s\n", file.c_str(), line, message,
          contexts.c_str());
}

void PPTokenizer::dump(std::ostream& os) {
  os << kRule << '\n';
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
  os << kRule << '\n';
}

void dumpPreprocessedFile(const eString& path) { dumpPreprocessedFile(path, std::cout); }

void dumpPreprocessedFile(const eString& path, std::ostream& os) {
  os << kRule << '\n';
  PPTokenizer pp(path.c_str());
  int32_t tokens = 0;
  int32_t lines = 0;
  bool previousEol = false;
  bool previousIdent = false;
  for (;;) {
    eRef<Token> t = pp.next(false);
    if (t->isEof()) break;
    ++tokens;
    if (t->isString()) {
      os << '"' << t->getText() << '"';
    } else if (t->isEol()) {
      if (!previousEol) {
        os << '\n';
        ++lines;
      }
    } else if (t->isIdent()) {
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
  os << kRule << '\n' << tokens << " tokens and " << lines << " lines." << '\n';
}
