#pragma once
// The current level's "misc.ini": unsectioned key = value pairs that the level
// loader and game objects ask for by key, each with a default.
#include "core/IniFile.h"

class eMiscIni {
 public:
  // Replaces the table with "levels/<level>/misc.ini".
  void load(const eString& level);
  // The first pair's value with this key, marked used; the default otherwise.
  eString get(const eString& key, const char* defaultValue);
  // The same read as a decimal number, free of the process locale.
  float getFloat(const eString& key, const char* defaultValue);
  // Prints a warning for each pair that no get asked for, in file order.
  void warnUnreferenced() const;
  void clear() { _pairs.clear(); }

 private:
  TArray<IniPair> _pairs;
};

extern eMiscIni theMiscIni;
