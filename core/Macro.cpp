#include "core/Macro.h"

#include "core/PPTokenizer.h"

eRef<Token> Macro::parse(Tokenizer& source) {
  eRef<Token> name = source.next(true);
  if (!name->isIdent()) source.error("must be identifier for macro name", name);
  _name = name->getText();

  eRef<Token> t = source.next(true);
  if (!t->is("(")) source.error("(expected", t);
  for (;;) {
    t = source.next(true);
    if (t->is(")")) break;
    if (!t->isIdent()) source.error("must be identifier for macro arg", t);
    if (_params.indexOf(t->getText()) >= 0) source.error("argname duplicated", t);
    _params.append(t->getText());
    t = source.next(true);
    if (t->is(")")) break;
    if (!t->is(",")) source.error(", expected", t);
  }

  t = source.next(true);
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
  return name;
}

bool Macro::equals(const Macro& other) const {
  return _name == other._name && _params.count == other._params.count;
}

namespace {

// "name/n(", then " a, b " when there are items, then ")".
template <class Item, class TextOf>
eString callForm(const eString& name, const TArray<Item>& items, TextOf textOf) {
  eString s = name + "/" + eString(items.count) + "(";
  if (items.count > 0) {
    s += " ";
    for (int32_t i = 0; i < items.count; ++i) {
      if (i > 0) s += ", ";
      s += textOf(items[i]);
    }
    s += " ";
  }
  return s + ")";
}

}  // namespace

eString Macro::toString() const {
  return callForm(_name, _params, [](const eString& p) { return p; });
}

void MacroExpandContext::parseArgs(PPTokenizer& pp) {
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
  eRef<Token> a;
  while (_pos < body.count) {
    eRef<Token> w = body[_pos];
    if (skipEol && w->isEol()) {
      ++_pos;
      continue;
    }
    if (w->isIdent()) {
      const int32_t param = _macro->_params.indexOf(w->getText());
      if (param >= 0) w = _args[param];
    }
    if (!a) {
      a = w;
    } else {
      if (!PPTokenizer::canConcatenate(*a, *w))
        pp.error(("unable to concatenate " + a->toString() + " and " + w->toString()).c_str(), nullptr);
      a = new Token(a->getFile(), a->getLine(), a->getKind(), a->getText() + w->getText());
    }
    ++_pos;
    // "X ## Y": skip the two '#' and paste what follows onto a.
    if (body.count - _pos >= 3 && body[_pos]->is("#") && body[_pos + 1]->is("#") && !body[_pos + 2]->is("#")) {
      _pos += 2;
      continue;
    }
    return a;
  }
  return a;
}

eString MacroExpandContext::toString() const {
  return callForm(_macro->_name, _args, [](const eRef<Token>& t) { return t->getText(); });
}

eString MacroExpandContext::describe() const {
  const TArray<eRef<Token>>& body = _macro->_body;
  return toString() + ": " + (_pos < body.count ? body[_pos]->toString() : eString("<end>"));
}
