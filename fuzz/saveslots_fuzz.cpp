// libFuzzer target: the save slots as the load and save pages find them in the
// user's save folder. Each input line names an entry, written in line order
// (later lines newer) holding a whole save, or half of one when the line ends
// in '~'; the storage lists them, the pages fill the six slots from the newest
// whole entry of each, parse their titles and make their lines. Every listed
// name must be a slot entry without a dot; each page must show in a slot the
// newest whole entry of its number in the listing it read, cut to a title
// (two names may share the cut), the newer ones of that listing set aside;
// and a slot name must be empty or a title that parses and fits.
#include <algorithm>
#include <cctype>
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

#include "app/SteamOffline.h"
#include "core/io/MemoryCard.h"
#include "core/io/Paths.h"
#include "core/io/WritePath.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/steam_fuzz.h"
#include "platform/names.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/MemoryCardTexts.h"
#include "zib2/game/SaveRecord.h"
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

// An entry of the slot as the pages take it: its name cut to a title and
// upper-cased begins with the slot's prefix and parses as a title.
bool entryOfSlot(const std::string& name, int32_t slot) {
  std::string upper = name.substr(0, size_t(eSaveMenuGroup::kSlotNameSize - 1));
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, kSlotEntryFormat, slot);
  int32_t values[eSaveMenuGroup::kTitleValues];
  return upper.rfind(prefix, 0) == 0 && eSaveMenuGroup::parseSlotTitle(upper.c_str(), values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    scratchSaveFolder();
    const std::string folder = realWritePath(getMediaPath().c_str(), true);
    if (folder.empty()) std::abort();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    // A whole save of three levels.
    theGame = eLevelList();
    for (const char* level : {"+level:\"a\"", "+level:\"b\"", "+level:\"c\""}) theGame.parseOption(level);
    theSaveGame.beginSave();
    if (!theGame.serialize(theSaveGame)) std::abort();
    theSaveGame.finishSave();
    const std::string whole(reinterpret_cast<const char*>(theSaveGame.data()), size_t(theSaveGame.size()));

    // Later lines newer, a minute apart; a name given twice keeps its last line.
    std::map<std::string, size_t> age;
    std::map<std::string, bool> isWhole;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    size_t line = 0;
    for (size_t at = 0; at <= text.size() && line < 24;) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string name = text.substr(at, end - at);
      at = end + 1;
      const bool cut = !name.empty() && name.back() == '~';
      if (cut) name.pop_back();
      if (!usableName(name)) continue;
      const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
      std::ofstream(path, std::ios::binary) << (cut ? whole.substr(0, whole.size() / 2) : whole);
      isWhole[name] = !cut;
      std::error_code error;
      std::filesystem::last_write_time(path, start + std::chrono::minutes(line), error);
      age[name] = line++;
    }

    // What a page must show, from the listing it reads: each slot's newest
    // whole entry of its own number there (the newer ones go aside); "" for none.
    std::string expected[eSaveMenuGroup::kSlots];
    size_t chosen[eSaveMenuGroup::kSlots] = {};
    std::vector<std::string> listed;
    char name[eMemoryCard::kNameSize];
    const auto expect = [&] {
      theMC.listEntries("ZIB2SG", isSlotEntryName);
      if (theMC.getEntryCount() > eMemoryCard::kMaxEntries) std::abort();
      listed.clear();
      for (int32_t i = 0; i < theMC.getEntryCount(); ++i) {
        theMC.getEntryName(i, name, sizeof name);
        if (!isSlotEntryName(name) || std::strchr(name, '.')) std::abort();
        listed.push_back(name);
      }
      for (int32_t slot = 0; slot < eSaveMenuGroup::kSlots; ++slot) {
        expected[slot].clear();
        chosen[slot] = 0;
        for (const std::string& entry : listed) {
          if (!entryOfSlot(entry, slot) || !isWhole[entry] || (!expected[slot].empty() && age[entry] < chosen[slot]))
            continue;
          expected[slot] = entry;
          chosen[slot] = age[entry];
        }
      }
    };

    // The pages over the listing, one level titled for the lines. Slot 0
    // lists only beside a whole save file.
    theGame.level(1)->_title = u"Forest";
    layDown("remote/Zib2.SG", theSaveGame.data(), size_t(theSaveGame.size()));
    eSteamOffline steam;
    setSteamService(&steam);
    if (!steamInit()) std::abort();
    eMemoryCardTexts texts;
    texts.emptySlot = u"empty";
    texts.autoSlot = u"auto";
    eMenuItem items[eSaveMenuGroup::kSlots];
    for (const bool isSave : {false, true}) {
      eSaveMenuGroup page(texts, nullptr, items, isSave);
      expect();
      page.readSlotList();
      for (int32_t slot = 0; slot < eSaveMenuGroup::kSlots; ++slot) {
        // The entry expected, by its full name: two names may share the cut.
        std::string cut = expected[slot].substr(0, size_t(eSaveMenuGroup::kSlotNameSize - 1));
        for (char& c : cut) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (cut != eSaveMenuGroup::slotNames[slot]) std::abort();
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
    // Every entry of the last listing newer than its slot's chosen one went aside.
    for (int32_t slot = 0; slot < eSaveMenuGroup::kSlots; ++slot)
      for (const std::string& entry : listed)
        if (entryOfSlot(entry, slot) && (expected[slot].empty() || age[entry] > chosen[slot]) &&
            std::filesystem::exists(folder + "/" + entry))
          std::abort();
    setSteamService(nullptr);
  });
}
