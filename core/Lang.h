#pragma once
// The language table: for every tag one text per language, read at start-up
// from the UTF-16LE language file; text ids join tags with '#'.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eLangFileReader;

constexpr int32_t kMaxLanguages = 7;

struct eLangEntry {
  eString tag;  // code page 1250
  eWString texts[kMaxLanguages];
};
template <>
struct eRelocatable<eLangEntry> : std::true_type {};

class eLang : public eObject {
  E_DECLARE_CLASS(eLang);

 public:
  // Answers "parseOption" for "-lang=..." as handled, without effect: the
  // language never comes from the command line.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Before loading only stored (load checks it); after loading it must be
  // one of the file's languages.
  void setLanguage(const eString& code);
  const eString& getLanguage() const { return _language; }

  // Replaces the languages and entries; fatal on any format error.
  void load(const char* path);
  // The same over bytes already in memory (path names them in messages).
  void loadMemory(const char* path, const void* bytes, int32_t size);
  // load("misc/localize/lang_pc.ini").
  void loadDefault();

  // The first entry with exactly this tag, or null.
  const eLangEntry* lookup(const eString& tag) const;
  // The texts of the id's tags joined, in the current language; a missing tag is fatal.
  eWString convert(const eString& id) const;
  // True when every tag of the id exists; never fatal for a missing tag.
  bool hasText(const eString& id) const;

  const TArray<eString>& languages() const { return _languages; }
  const TArray<eLangEntry>& entries() const { return _entries; }
  int32_t languageIndex() const { return _languageIndex; }

 private:
  void parse(eLangFileReader& reader);

  TArray<eString> _languages;
  eString _language = "en";
  TArray<eLangEntry> _entries;
  // Beside the entries, so that a look-up costs the same however many there
  // are: each tag's first entry, keyed by the tag's own characters.
  std::unordered_map<std::string_view, int32_t> _entryByTag;
  int32_t _languageIndex = 0;
};

extern eLang theLang;
