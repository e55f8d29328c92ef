#pragma once
// Sectioned INI files ("[section]" and key = value pairs) read through the
// preprocessor, so comments, defines, includes and macros work in them.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

struct IniPair {
  eString key;
  // The value token's text: a string without its quotes, a number as written.
  eString value;
  // Set by the first successful lookup.
  bool used = false;
};
template <>
struct eRelocatable<IniPair> : std::true_type {};

class eIniSection : public eRefCounter {
 public:
  explicit eIniSection(const eString& name) : _name(name) {}

  // False, adding nothing, when the key is there already.
  bool addPair(const eString& key, const eString& value);
  // The pair with exactly this key, marked used; fatal when there is none.
  IniPair& findPair(const char* key);
  eString getString(const char* key) { return findPair(key).value; }
  // Digits only, after one leading '-' when more follows; "" reads as 0.
  int32_t getInt(const char* key);
  // [-][digits][.digits], nothing else; "" reads as 0.
  float getFloat(const char* key);

  const eString& getName() const { return _name; }
  const TArray<IniPair>& pairs() const { return _pairs; }

 private:
  eString _name;
  TArray<IniPair> _pairs;
  std::unordered_map<std::string, int32_t> _index;  // key -> place in _pairs
};

class eIniFile {
 public:
  // Reads the whole file at once; every format error is fatal.
  explicit eIniFile(const eString& path);

  // Fatal when the section does not exist.
  eIniSection* getSection(const char* name);
  bool hasSection(const char* name) const;
  int32_t getInt(const char* section, const char* key) { return getSection(section)->getInt(key); }
  float getFloat(const char* section, const char* key) { return getSection(section)->getFloat(key); }
  eString getString(const char* section, const char* key) { return getSection(section)->getString(key); }
  // Fatal at the first pair that no lookup has used.
  void checkUnused() const;

 private:
  eIniSection* findSection(const eString& name) const;

  TArray<eRef<eIniSection>> _sections;
  std::unordered_map<std::string, int32_t> _index;  // name -> place in _sections
  eString _fileName;
};
