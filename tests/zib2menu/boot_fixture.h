#pragma once
// The storage pages' tests: a save storage whose status, free space and save
// entries the test chooses, the two texts the pages show, and the answer
// words of the storage questions in a small language table.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Lang.h"
#include "core/io/MemoryCard.h"
#include "tests/zib2menu/menu_language.h"
#include "zib2/game/MemoryCardTexts.h"

class BootTestStorage : public eSaveStorage {
 public:
  int32_t getStatus(uint8_t arg) const override {
    statusArgs.push_back(arg);
    return status;
  }
  int32_t getFreeSpace() const override { return free; }
  void listEntries(const char* prefix, EntryFilter = nullptr) override { listed.push_back(prefix); }
  int32_t findEntry(const char* text) const override {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].rfind(text, 0) == 0) return int32_t(i);
    return -1;
  }
  int32_t getEntryCount() const override { return int32_t(entries.size()); }
  // Entries are kept oldest first.
  int64_t getEntryTime(int32_t index) const override { return index; }
  void getEntryName(int32_t index, char* destination, size_t capacity) const override {
    const std::string name = index >= 0 && index < int32_t(entries.size()) ? entries[size_t(index)] : "";
    std::snprintf(destination, capacity, "%s", name.c_str());
  }
  uint32_t getEntrySize(int32_t index) const override {
    return index >= 0 && index < int32_t(entries.size()) ? 4096 : 0;
  }
  bool replaceEntries(const char* prefix, const char* name, const void* data, int32_t size,
                      EntryFilter isOwn) override {
    if (failWrites) return false;
    std::erase_if(entries, [&](const std::string& e) { return e.rfind(prefix, 0) == 0 && e != name && isOwn(e.c_str()); });
    std::erase(entries, name);
    entries.push_back(name);
    bytes[name].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    kept.emplace_back(std::string(name) + ":" + std::to_string(size));
    return true;
  }
  int32_t readEntry(const char* name, void* buffer, int32_t capacity) override {
    const auto found = bytes.find(name);
    if (found == bytes.end() || found->second.empty() || found->second.size() > size_t(capacity)) return 0;
    std::memcpy(buffer, found->second.data(), found->second.size());
    return int32_t(found->second.size());
  }
  // The entry leaves the list; "NAME: WHY" is noted.
  bool setEntryAside(const char* name, const char* why) override {
    std::erase(entries, name);
    asides.push_back(std::string(name) + ": " + why);
    return true;
  }
  void removeLeftovers(bool (*isEntryName)(std::string_view name)) override { cleared.push_back(isEntryName); }
  // Save entries "ZIB2SG0_" .. "ZIB2SG<n - 1>_".
  void saves(int32_t n) {
    entries.clear();
    for (int32_t j = 0; j < n; ++j) entries.push_back("ZIB2SG" + std::to_string(j) + "_");
  }

  int32_t status = 2;
  int32_t free = 2147483647;
  std::vector<std::string> entries;
  std::vector<std::string> listed;
  std::vector<std::string> kept;  // "NAME:SIZE" of each entry a save kept
  std::map<std::string, std::vector<uint8_t>> bytes;  // what each entry holds
  std::vector<std::string> asides;   // "NAME: WHY" of each entry kept aside
  std::vector<bool (*)(std::string_view)> cleared;  // the entry-name test of each removal of leftovers
  bool failWrites = false;
  mutable std::vector<int32_t> statusArgs;
};

inline eMemoryCardTexts bootTestTexts() {
  eMemoryCardTexts texts;
  texts.noRoom = u"NO ROOM";
  texts.formatting = u"FORMATTING";
  return texts;
}

// The storage questions' answer words, each translated to itself in upper
// case; the table it replaces is put back by the caller.
inline void bootLoadAnswerLanguage() { loadMenuLanguage({"format", "skip_loading", "skip_saving", "retry"}); }
