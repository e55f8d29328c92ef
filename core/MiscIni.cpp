/*
 * Holds the level's misc.ini as an ordered list of key-value pairs: load fills it through the
 * preprocessor, get answers by key and marks the pair used, and warnUnreferenced reports the pairs
 * that nothing asked for.
 */
#include "core/MiscIni.h"

#include <cstdio>

#include "core/PPTokenizer.h"
#include "core/TextNumber.h"

eMiscIni theMiscIni;

void eMiscIni::load(const eString& level) {
  _pairs.clear();
  // Level l1 reads levels/l1/misc.ini.
  const eString path = "levels/" + level + "/misc.ini";
  PPTokenizer tokenizer(path.c_str());
  for (;;) {
    eRef<Token> key = tokenizer.next(true);
    if (key->isEof()) return;
    // A key that is not an identifier, or a missing '=', is fatal.
    if (!key->isIdent()) tokenizer.error("identifier expected.", key);
    eRef<Token> equals = tokenizer.next(true);
    if (!equals->is("=")) tokenizer.error("= expected.", equals);
    eRef<Token> value = tokenizer.next(true);
    // A repeated key is kept; the first one answers.
    _pairs.append(IniPair{key->getText(), value->getText(), false, key->getLine(), key->getFile()});
  }
}

eString eMiscIni::get(const eString& key, const char* defaultValue) {
  for (IniPair& p : _pairs) {
    if (p.key == key) {
      p.used = true;
      return p.value;
    }
  }
  return defaultValue;
}

float eMiscIni::getFloat(const eString& key, const char* defaultValue) {
  // Example: "1.5" gives 1.5 under any locale, and text without a number gives 0.
  return static_cast<float>(textToDouble(get(key, defaultValue).c_str()));
}

void eMiscIni::warnUnreferenced() const {
  for (const IniPair& p : _pairs)
    if (!p.used) std::printf("WARNING: unreferenced key <%s> = <%s> in %s.\n", p.key.c_str(), p.value.c_str(), "misc.ini");
}
