#pragma once
// Preprocessor macros: a definition, and one running expansion of a call.
#include <cstdint>

#include "core/Token.h"
#include "core/lang/Object.h"
#include "core/lang/TArray.h"

class PPTokenizer;
class Tokenizer;

class Macro : public eRefCounter {
 public:
  // Reads "name(params) body" from the file being read; its errors are the
  // file tokenizer's. The body is a brace block over any number of lines or
  // the rest of the line. Returns the name token, for later messages.
  eRef<Token> parse(Tokenizer& source);
  // Same name and the same number of parameters.
  bool equals(const Macro& other) const;
  // "name/arity( a, b )", or "name/0()".
  eString toString() const;

  const eString& getName() const { return _name; }
  int32_t arity() const { return _params.count; }
  bool hasBody() const { return _body.count > 0; }

 private:
  friend class MacroExpandContext;
  eString _name;
  TArray<eString> _params;
  TArray<eRef<Token>> _body;
  // For each body token, the parameter it names, or -1: found once here
  // rather than at every expansion.
  TArray<int32_t> _bodyParams;
};

class MacroExpandContext : public eRefCounter {
 public:
  // Reads "(arg, ...)" through the preprocessor, so arguments are already
  // substituted and expanded; each argument is one token.
  void parseArgs(PPTokenizer& pp);
  void setMacro(Macro* macro) {
    _macro = macro;
    _pos = 0;
  }
  // The next body token with parameters replaced and "##" pastes done;
  // null when the body is used up.
  eRef<Token> nextToken(bool skipEol, PPTokenizer& pp);

  int32_t argCount() const { return _args.count; }
  eString toString() const;
  // toString, ": ", then the body token at the current position or "<end>".
  eString describe() const;

 private:
  TArray<eRef<Token>> _args;
  eRef<Macro> _macro;
  int32_t _pos = 0;
};
