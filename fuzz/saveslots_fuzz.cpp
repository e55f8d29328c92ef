// libFuzzer target: the save slots as the load and save pages find them in the
// user's save folder. Each input line names an entry, written in line order
// (later lines newer); the storage lists them, the pages fill the six slots
// from the newest entry of each, parse their titles and make their lines.
// Every listed name must carry the prefix, a slot must come from its newest
// entry, and a slot name must be empty or a title that parses and fits.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/io/MemoryCard.h"
#include "core/io/Paths.h"
#include "core/io/WritePath.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/steam_fuzz.h"
#include "platform/names.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/MemoryCardTexts.h"
#include "zib2/menu/MenuItem.h"
#include "zib2/menu/SaveMenu.h"

namespace {

// A line the folder can hold as a file name.
bool usableName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0' || c == '\\') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    scratchSaveFolder();
    const std::string folder = realWritePath(getMediaPath().c_str(), true);
    if (folder.empty()) std::abort();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    // Later lines newer, a minute apart; a name given twice keeps its last line.
    std::map<std::string, size_t> age;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    size_t line = 0;
    for (size_t at = 0; at <= text.size() && line < 24;) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string name = text.substr(at, end - at);
      at = end + 1;
      if (!usableName(name)) continue;
      const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
      std::ofstream(path, std::ios::binary) << name;
      std::error_code error;
      std::filesystem::last_write_time(path, start + std::chrono::minutes(line), error);
      age[name] = line++;
    }

    theMC.listEntries("ZIB2SG");
    if (theMC.getEntryCount() > eMemoryCard::kMaxEntries) std::abort();
    char name[eMemoryCard::kNameSize];
    for (int32_t i = 0; i < theMC.getEntryCount(); ++i) {
      theMC.getEntryName(i, name, sizeof name);
      if (!startsWithNoCase(name, "ZIB2SG")) std::abort();
    }
    for (int32_t slot = 0; slot < eSaveMenuGroup::kSlots; ++slot) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "ZIB2SG%d", slot);
      const int32_t newest = theMC.findNewestEntry(prefix);
      if (newest < 0) continue;
      theMC.getEntryName(newest, name, sizeof name);
      const auto found = age.find(name);
      for (int32_t i = 0; i < theMC.getEntryCount() && found != age.end(); ++i) {
        char other[eMemoryCard::kNameSize];
        theMC.getEntryName(i, other, sizeof other);
        const auto entry = age.find(other);
        if (startsWithNoCase(other, prefix) && entry != age.end() && entry->second > found->second) std::abort();
      }
    }

    // The pages over the listing: a few levels, one titled, for the lines.
    theGame = eLevelList();
    for (const char* level : {"+level:\"a\"", "+level:\"b\"", "+level:\"c\""}) theGame.parseOption(level);
    theGame.level(1)->_title = u"Forest";
    eMemoryCardTexts texts;
    texts.emptySlot = u"empty";
    texts.autoSlot = u"auto";
    eMenuItem items[eSaveMenuGroup::kSlots];
    for (const bool isSave : {false, true}) {
      eSaveMenuGroup page(texts, nullptr, items, isSave);
      page.readSlotList();
      for (int32_t slot = 0; slot < eSaveMenuGroup::kSlots; ++slot) {
        const char* title = eSaveMenuGroup::slotNames[slot];
        if (!title[0]) continue;
        int32_t values[eSaveMenuGroup::kTitleValues];
        if (std::strlen(title) >= size_t(eSaveMenuGroup::kSlotNameSize) ||
            !eSaveMenuGroup::parseSlotTitle(title, values))
          std::abort();
        if (items[slot]._text.isEmpty()) std::abort();
        char again[eSaveMenuGroup::kSlotNameSize];
        eSaveMenuGroup::formatSlotTitle(again, values);
        (void)eSaveMenuGroup::slotLine(values[2], values[1]);
      }
    }
  });
}
