#include "core/IniFile.h"

#include <string>

#include "core/FileTokenizer.h"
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

std::string indexKey(const eString& name) { return std::string(name.c_str(), size_t(name.length())); }

}  // namespace

bool eIniSection::addPair(const eString& key, const eString& value) {
  if (!_index.emplace(indexKey(key), _pairs.count).second) return false;
  _pairs.append(IniPair{key, value, false});
  return true;
}

IniPair& eIniSection::findPair(const char* key) {
  const auto found = _index.find(key);
  if (found != _index.end()) {
    IniPair& p = _pairs[found->second];
    p.used = true;
    return p;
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

eIniFile::eIniFile(const eString& path) : _fileName(FileTokenizer::sourceName(path.c_str())) {
  PPTokenizer tokenizer(path.c_str());
  eIniSection* section = nullptr;
  for (;;) {
    eRef<Token> t = tokenizer.next(true);
    if (t->isEof()) return;
    if (t->is("[")) {
      // The words and delimiters between the brackets, joined without blanks.
      std::string name;
      for (;;) {
        eRef<Token> part = tokenizer.next(true);
        if (part->is("]")) break;
        if (!part->isIdent() && !part->isSymbol()) tokenizer.error("identifier or delimiter expected", part);
        name.append(part->getText().c_str(), size_t(part->getText().length()));
      }
      if (name.empty()) tokenizer.error("empty section name.", t);
      if (!_index.emplace(name, _sections.count).second)
        tokenizer.error(("section " + name + " already defined.").c_str(), t);
      section = new eIniSection(eString(name.data(), int32_t(name.size())));
      _sections.append(eRef<eIniSection>(section));
      continue;
    }
    if (!t->isIdent()) tokenizer.error("identifier expected.", t);
    eRef<Token> equals = tokenizer.next(true);
    if (!equals->is("=")) tokenizer.error("= expected.", equals);
    eRef<Token> value = tokenizer.next(true);
    if (!section) tokenizer.error("Pair outside section.", t);
    if (!section->addPair(t->getText(), value->getText()))
      tokenizer.error(("key " + t->getText() + " already defined.").c_str(), t);
  }
}

eIniSection* eIniFile::findSection(const eString& name) const {
  const auto found = _index.find(indexKey(name));
  return found == _index.end() ? nullptr : _sections[found->second].get();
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
