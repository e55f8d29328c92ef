#include "core/IniFile.h"

#include "core/PPTokenizer.h"
#include "core/TextNumber.h"
#include "core/TextError.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isIntText(const eString& text) {
  int32_t i = (text.length() >= 2 && text[0] == '-') ? 1 : 0;
  for (; i < text.length(); ++i)
    if (!isDigit(text[i])) return false;
  return true;
}

bool isFloatText(const eString& text) {
  int32_t i = 0;
  const int32_t n = text.length();
  if (i < n && text[i] == '-') ++i;
  while (i < n && isDigit(text[i])) ++i;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i;
  }
  return i == n;
}

}  // namespace

void eIniSection::addPair(const eString& key, const eString& value) { _pairs.append(IniPair{key, value, false}); }

IniPair& eIniSection::findPair(const char* key) {
  for (IniPair& p : _pairs) {
    if (p.key.equalsText(key)) {
      p.used = true;
      return p;
    }
  }
  E_TEXT_FATAL("key <%s> not found in section <%s>.", key, _name.c_str());
}

int32_t eIniSection::getInt(const char* key) {
  const eString& value = findPair(key).value;
  if (!isIntText(value)) E_TEXT_FATAL("invalid number: %s = %s", key, value.c_str());
  return textToInt(value.c_str());
}

float eIniSection::getFloat(const char* key) {
  const eString& value = findPair(key).value;
  if (!isFloatText(value)) E_TEXT_FATAL("invalid float: %s = %s", key, value.c_str());
  return static_cast<float>(textToDouble(value.c_str()));
}

eIniFile::eIniFile(const eString& path) : _fileName(path) {
  PPTokenizer tokenizer(path.c_str());
  eIniSection* section = nullptr;
  for (;;) {
    eRef<Token> t = tokenizer.next(true);
    if (t->isEof()) return;
    if (t->is("[")) {
      // The words and delimiters between the brackets, joined without blanks.
      eString name;
      for (;;) {
        eRef<Token> part = tokenizer.next(true);
        if (part->is("]")) break;
        if (!part->isIdent() && !part->isSymbol()) tokenizer.error("identifier or delimiter expected", part);
        name += part->getText();
      }
      if (name.isEmpty()) tokenizer.error("empty section name.", t);
      if (findSection(name)) tokenizer.error(("section " + name + " already defined.").c_str(), t);
      section = new eIniSection(name);
      _sections.append(eRef<eIniSection>(section));
      continue;
    }
    if (!t->isIdent()) tokenizer.error("identifier expected.", t);
    eRef<Token> equals = tokenizer.next(true);
    if (!equals->is("=")) tokenizer.error("= expected.", equals);
    eRef<Token> value = tokenizer.next(true);
    if (!section) tokenizer.error("Pair outside section.", t);
    for (const IniPair& p : section->pairs())
      if (p.key == t->getText()) tokenizer.error(("key " + t->getText() + " already defined.").c_str(), t);
    section->addPair(t->getText(), value->getText());
  }
}

eIniSection* eIniFile::findSection(const eString& name) const {
  for (const eRef<eIniSection>& s : _sections)
    if (s->getName() == name) return s;
  return nullptr;
}

eIniSection* eIniFile::getSection(const char* name) {
  eIniSection* s = findSection(name);
  if (!s) E_TEXT_FATAL("%s: section <%s> not found.", _fileName.c_str(), name);
  return s;
}

bool eIniFile::hasSection(const char* name) const { return findSection(name) != nullptr; }

void eIniFile::checkUnused() const {
  for (const eRef<eIniSection>& s : _sections)
    for (const IniPair& p : s->pairs())
      if (!p.used)
        E_TEXT_FATAL("%s: [%s] %s = %s not used.", _fileName.c_str(), s->getName().c_str(), p.key.c_str(),
                p.value.c_str());
}
