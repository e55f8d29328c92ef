/*
 * Reads a macro definition from a Tokenizer and replays its body one token at a time, with
 * arguments substituted and "##" pastes joined. Macro::parse stores the body tokens and, in
 * _bodyParams, the parameter each one names or -1. A MacroExpandContext holds one call: parseArgs
 * reads its arguments, then repeated nextToken calls walk the body from _pos until one returns an
 * empty reference.
 */
#include "core/Macro.h"

#include <string>
#include <unordered_map>

#include "core/PPTokenizer.h"

eRef<Token> Macro::parse(Tokenizer& source) {
  // Maps parameter names to positions and is used only within parse, both to catch duplicates and
  // to fill _bodyParams.
  std::unordered_map<std::string, int32_t> params;
  eRef<Token> name = source.next(true);
  if (!name->isIdent()) source.error("must be identifier for macro name", name);
  _name = name->getText();

  eRef<Token> t = source.next(true);
  if (!t->is("(")) source.error("(expected", t);
  for (;;) {
    t = source.next(true);
    if (t->is(")")) break;
    if (!t->isIdent()) source.error("must be identifier for macro arg", t);
    if (!params.emplace(t->getText().c_str(), _params.count).second) source.error("argname duplicated", t);
    _params.append(t->getText());
    t = source.next(true);
    // ')' is tested before the identifier check, so "()" gives no parameters and a comma right
    // before ')' is accepted.
    if (t->is(")")) break;
    if (!t->is(",")) source.error(", expected", t);
  }

  t = source.next(true);
  // A braced body may span lines and keeps its line-end tokens and nested braces; only the
  // outermost pair is dropped.
  if (t->is("{")) {
    int32_t depth = 1;
    for (;;) {
      t = source.next(false);
      if (t->isEof()) source.error(("unexpected end of file in definition of macro " + _name).c_str(), name);
      if (t->is("{")) {
        ++depth;
      } else if (t->is("}")) {
        if (--depth == 0) break;
      }
      _body.append(t);
    }
  } else {
    // The rest of the line, the first token (already read) included.
    while (!t->isEol() && !t->isEof()) {
      _body.append(t);
      t = source.next(false);
    }
  }
  // For example, m(a, b) with body "a + b" gives _bodyParams 0, -1, 1.
  for (const eRef<Token>& b : _body) {
    const auto param = b->isIdent() ? params.find(b->getText().c_str()) : params.end();
    _bodyParams.append(param == params.end() ? -1 : param->second);
  }
  return name;
}

bool Macro::equals(const Macro& other) const {
  // Compares the name and the parameter count only; bodies are not compared.
  return _name == other._name && _params.count == other._params.count;
}

namespace {

// "name/n(", then " a, b " when there are items, then ")".
template <class Item, class TextOf>
eString callForm(const eString& name, const TArray<Item>& items, TextOf textOf) {
  // Gives "m/2( a, b )" for two items and "m/0()" for none.
  std::string s = std::string(name.c_str()) + "/" + std::to_string(items.count) + "(";
  if (items.count > 0) {
    s += " ";
    for (int32_t i = 0; i < items.count; ++i) {
      if (i > 0) s += ", ";
      s += textOf(items[i]).c_str();
    }
    s += " ";
  }
  s += ")";
  return eString(s.data(), int32_t(s.size()));
}

}  // namespace

eString Macro::toString() const {
  return callForm(_name, _params, [](const eString& p) { return p; });
}

void MacroExpandContext::parseArgs(PPTokenizer& pp) {
  // Each argument is exactly one token, and "()" gives none.
  eRef<Token> t = pp.next(true);
  if (!t->is("(")) pp.error("( expected", t);
  for (;;) {
    t = pp.next(true);
    if (t->is(")")) return;
    _args.append(t);
    t = pp.next(true);
    if (t->is(")")) return;
    if (!t->is(",")) pp.error(", expected", t);
  }
}

eRef<Token> MacroExpandContext::nextToken(bool skipEol, PPTokenizer& pp) {
  const TArray<eRef<Token>>& body = _macro->_body;
  // A paste "a ## b ## ..." collects its text here and makes one token at the
  // end; the kind and place are the first token's.
  eRef<Token> a;
  std::string pasted;
  bool pasting = false;
  while (_pos < body.count) {
    eRef<Token> w = body[_pos];
    if (skipEol && w->isEol()) {
      ++_pos;
      continue;
    }
    const int32_t param = _macro->_bodyParams[_pos];
    if (param >= 0) w = _args[param];
    // Trace for the body a ## b with arguments x and y: x becomes a, the two '#' are skipped, then
    // y is appended to pasted, giving one token "xy" with x's kind, file and line.
    if (!a) {
      a = w;
    } else {
      if (!pasting) pasted.assign(a->getText().c_str(), size_t(a->getText().length()));
      pasting = true;
      if (!PPTokenizer::canConcatenate(*a, *w)) {
        // Made only for the message, so that it shows the text pasted so far with a's kind.
        const Token joined(a->getFile(), a->getLine(), a->getKind(), eString(pasted.data(), int32_t(pasted.size())));
        pp.error(("unable to concatenate " + joined.toString() + " and " + w->toString()).c_str(), nullptr);
      }
      pasted.append(w->getText().c_str(), size_t(w->getText().length()));
    }
    ++_pos;
    // "X ## Y": skip the two '#' and paste what follows onto a.
    if (body.count - _pos >= 3 && body[_pos]->is("#") && body[_pos + 1]->is("#") && !body[_pos + 2]->is("#")) {
      _pos += 2;
      continue;
    }
    break;
  }
  // When the body is used up before any token is read, a stays empty, and that empty reference
  // tells the caller the expansion is over.
  if (!pasting) return a;
  return new Token(a->getFile(), a->getLine(), a->getKind(), eString(pasted.data(), int32_t(pasted.size())));
}

eString MacroExpandContext::toString() const {
  return callForm(_macro->_name, _args, [](const eRef<Token>& t) { return t->getText(); });
}

eString MacroExpandContext::describe() const {
  const TArray<eRef<Token>>& body = _macro->_body;
  // Shows the body token that the next nextToken call starts from, or "<end>".
  return toString() + ": " + (_pos < body.count ? body[_pos]->toString() : eString("<end>"));
}
