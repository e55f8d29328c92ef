/*
 * Parses a sectioned settings file through PPTokenizer into eIniSection objects and answers typed
 * look-ups on them. The eIniFile constructor does the whole read: a "[...]" header starts a
 * section, each following "key = value" goes into it through addPair, and each section is trimmed
 * once the next header or the end arrives. Look-ups go through findPair, which marks the pair
 * used, so checkUnused can later name the first pair nothing asked for. Values are checked as
 * numbers only when getInt or getFloat asks for them, not while reading.
 */
#include "core/IniFile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/FileTokenizer.h"
#include "core/PPTokenizer.h"
#include "core/TextNumber.h"
#include "core/TextError.h"

namespace {

bool isIniDigit(char c) { return c >= '0' && c <= '9'; }

// An empty text passes, so getInt reads "" as 0; a lone "-" fails because the sign is skipped only
// when something follows it, and "--5" fails at its second '-'.
bool isIntText(const eString& text) {
  int32_t i = (text.length() >= 2 && text[0] == '-') ? 1 : 0;
  for (; i < text.length(); ++i)
    if (!isIniDigit(text[i])) return false;
  return true;
}

// Accepts "", "-", ".", "1." and ".5" alike; an exponent such as "1e5" fails because 'e' stops the
// scan short of n.
bool isFloatText(const eString& text) {
  int32_t i = 0;
  const int32_t n = text.length();
  if (i < n && text[i] == '-') ++i;
  while (i < n && isIniDigit(text[i])) ++i;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && isIniDigit(text[i])) ++i;
  }
  return i == n;
}

// Copies by length rather than up to a terminator, so the map key holds exactly the name's
// characters.
std::string indexKey(const eString& name) { return std::string(name.c_str(), size_t(name.length())); }

// A bound as messages show it: shortest form, free of the locale.
std::string floatText(float value) {
  char text[32];
  // std::to_chars without a format gives the shortest text that reads back as the same float, and
  // the locale does not affect it.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

std::string eIniSection::where(const eString& file, int32_t line) {
  if (file.isEmpty()) return {};
  return "\nin " + std::string(file.c_str()) + "(" + std::to_string(line) + ")";
}

bool eIniSection::addPair(const eString& key, const eString& value, const eString& file, int32_t line) {
  if (_index) {
    // Indexed: emplace both rejects a duplicate and records the new pair's place, which is
    // _pairs.count because the append below puts it there.
    if (!_index->emplace(indexKey(key), _pairs.count).second) return false;
  } else {
    for (const IniPair& p : _pairs)
      if (p.key == key) return false;
    // The index is built when the 17th pair arrives: with 16 stored, the existing keys get places
    // 0 to 15 and the new key gets 16, where the append below puts it.
    if (_pairs.count == kUnindexedPairs) {
      _index = std::make_unique<std::unordered_map<std::string, int32_t>>();
      for (int32_t i = 0; i < _pairs.count; ++i) _index->emplace(indexKey(_pairs[i].key), i);
      _index->emplace(indexKey(key), _pairs.count);
    }
  }
  _pairs.append(IniPair{key, value, false, line, file});
  return true;
}

IniPair& eIniSection::findPair(const char* key) {
  if (_index) {
    const auto found = _index->find(key);
    if (found != _index->end()) {
      IniPair& p = _pairs[found->second];
      p.used = true;
      return p;
    }
  } else {
    for (IniPair& p : _pairs) {
      if (p.key.equalsText(key)) {
        p.used = true;
        return p;
      }
    }
  }
  E_TEXT_FATAL("key <%s> not found in section <%s>.%s", key, _name.c_str(), where(_file, _line).c_str());
}

int32_t eIniSection::getInt(const char* key) {
  const IniPair& p = findPair(key);
  const eString& value = p.value;
  if (!isIntText(value)) E_TEXT_FATAL("invalid number: %s = %s%s", key, value.c_str(), where(p.file, p.line).c_str());
  if (value.isEmpty()) return 0;
  int32_t n = 0;
  // from_chars takes the optional '-' and fails with result_out_of_range for "2147483648", while
  // "-2147483648" still fits.
  if (std::from_chars(value.c_str(), value.c_str() + value.length(), n).ec != std::errc())
    E_TEXT_FATAL("invalid number: %s = %s (beyond 32 bits)%s", key, value.c_str(), where(p.file, p.line).c_str());
  return n;
}

float eIniSection::getFloat(const char* key) {
  const float max = std::numeric_limits<float>::max();
  // With bounds at the full finite float range, only the infinity check in the three-argument
  // overload can refuse a well-formed value.
  return getFloat(key, -max, max);
}

float eIniSection::getFloat(const char* key, float low, float high) {
  const IniPair& p = findPair(key);
  const eString& value = p.value;
  if (!isFloatText(value)) E_TEXT_FATAL("invalid float: %s = %s%s", key, value.c_str(), where(p.file, p.line).c_str());
  const float f = static_cast<float>(textToDouble(value.c_str()));
  // Refuses a result that came out infinite after narrowing to float, before the bound check runs.
  if (std::isinf(f))
    E_TEXT_FATAL("invalid float: %s = %s (beyond the float range)%s", key, value.c_str(), where(p.file, p.line).c_str());
  if (f < low || f > high)
    E_TEXT_FATAL("invalid float: %s = %s (outside %s to %s)%s", key, value.c_str(), floatText(low).c_str(),
                 floatText(high).c_str(), where(p.file, p.line).c_str());
  return f;
}

eIniFile::eIniFile(const eString& path, const eIniLimits& limits)
    : _fileName(FileTokenizer::sourceName(path.c_str())) {
  PPTokenizer tokenizer(path.c_str());
  // Only the top file's bytes are weighed here; text pulled in through includes is held back only
  // by the pair limit.
  if (tokenizer.sourceSize() > limits.bytes)
    E_TEXT_FATAL("%s: %i bytes, more than the %i an INI file may hold.", _fileName.c_str(), tokenizer.sourceSize(),
                 limits.bytes);
  eIniSection* section = nullptr;
  int32_t pairs = 0;
  for (;;) {
    eRef<Token> t = tokenizer.next(true);
    if (t->isEof()) break;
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
      // The limit and duplicate checks come before the section is created, so _index and _sections
      // stay in step: each index value is the place the new section takes in _sections.
      if (_sections.count == limits.sections)
        tokenizer.error(("more than " + std::to_string(limits.sections) + " sections.").c_str(), t);
      if (!_index.emplace(name, _sections.count).second)
        tokenizer.error(("section " + name + " already defined.").c_str(), t);
      // The previous section is complete once a new header appears, so its storage is cut to size
      // now.
      if (section) section->trim();
      section = new eIniSection(eString(name.data(), int32_t(name.size())), t->getFile(), t->getLine());
      _sections.append(eRef<eIniSection>(section));
      continue;
    }
    if (!t->isIdent()) tokenizer.error("identifier expected.", t);
    eRef<Token> equals = tokenizer.next(true);
    if (!equals->is("=")) tokenizer.error("= expected.", equals);
    // The value is read before the section check, so a pair ahead of any header is reported at its
    // key token.
    eRef<Token> value = tokenizer.next(true);
    if (!section) tokenizer.error("Pair outside section.", t);
    if (pairs == limits.pairs) tokenizer.error(("more than " + std::to_string(limits.pairs) + " pairs.").c_str(), t);
    if (!section->addPair(t->getText(), value->getText(), t->getFile(), t->getLine()))
      tokenizer.error(("key " + t->getText() + " already defined.").c_str(), t);
    // Counts pairs across all sections, those from included files as well, against limits.pairs.
    ++pairs;
  }
  if (section) section->trim();
  // No more sections will be added, so the array's growth room is released.
  _sections.setCapacity(_sections.count);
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

// Walks sections and pairs in the order they were read, so the message names the earliest unused
// pair.
void eIniFile::checkUnused() const {
  for (const eRef<eIniSection>& s : _sections)
    for (const IniPair& p : s->pairs())
      if (!p.used)
        E_TEXT_FATAL("%s: [%s] %s = %s not used.", _fileName.c_str(), s->getName().c_str(), p.key.c_str(),
                p.value.c_str());
}
