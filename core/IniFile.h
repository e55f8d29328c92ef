#pragma once
// Sectioned INI files ("[section]" and key = value pairs) read through the
// preprocessor, so comments, defines, includes and macros work in them.
#include <cstdint>
#include <memory>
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
  // Where the pair was read, for messages; no file for a pair made in code.
  int32_t line = 0;
  eString file;
};
template <>
struct eRelocatable<IniPair> : std::true_type {};

// A section costs what its text needs: the pairs' storage is cut to their
// count once the section is read, and small sections are searched in order
// rather than through an index of their own.
class eIniSection : public eRefCounter {
 public:
  explicit eIniSection(const eString& name) : _name(name) {}
  // A section read from a file: its messages name the file and the line.
  eIniSection(const eString& name, const eString& file, int32_t line) : _name(name), _file(file), _line(line) {}

  // False, adding nothing, when the key is there already.
  bool addPair(const eString& key, const eString& value, const eString& file = eString(), int32_t line = 0);
  // Gives back the growth room of the pairs' storage.
  void trim() { _pairs.setCapacity(_pairs.count); }
  // The pair with exactly this key, marked used; fatal when there is none.
  IniPair& findPair(const char* key);
  eString getString(const char* key) { return findPair(key).value; }
  // Digits only, after one leading '-' when more follows; "" reads as 0.
  // Fatal for any other text and for a value beyond 32 bits.
  int32_t getInt(const char* key);
  // [-][digits][.digits], nothing else; "" reads as 0. Fatal for any other
  // text and for a value beyond the float range.
  float getFloat(const char* key);
  // As getFloat, also fatal for a value outside [low, high].
  float getFloat(const char* key, float low, float high);

  const eString& getName() const { return _name; }
  const TArray<IniPair>& pairs() const { return _pairs; }

  // Sections up to this many pairs are searched in order.
  static constexpr int32_t kUnindexedPairs = 16;

 private:
  // "\nin FILE(LINE)" for messages, "" without a file.
  static std::string where(const eString& file, int32_t line);

  eString _name;
  eString _file;
  int32_t _line = 0;
  TArray<IniPair> _pairs;
  // key -> place in _pairs, once there are more than kUnindexedPairs.
  std::unique_ptr<std::unordered_map<std::string, int32_t>> _index;
};

// What one INI file may hold. These are small settings files; the limits
// keep a damaged or hostile one from taking unbounded memory and time.
struct eIniLimits {
  int32_t bytes = 2 << 20;      // of the file itself, includes not counted
  int32_t sections = 1 << 16;
  int32_t pairs = 1 << 17;      // in all sections, includes counted
};

class eIniFile {
 public:
  // Reads the whole file at once; every format error is fatal, and so is a
  // file past the limits.
  explicit eIniFile(const eString& path, const eIniLimits& limits = eIniLimits());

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
