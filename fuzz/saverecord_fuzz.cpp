// libFuzzer target: the save record as the load code meets it, checked and
// read into level tables of 0, 2, 29 and 31 levels. A record that loads whole
// must lead to what a load leads to without harm: play-time minutes of at
// least 1, a progress percentage of 0 to 100, and no menu command but a level
// of the table; it must save again to a record that loads to the same bytes.
// One that fails in its body must leave the progress as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"
#include "zib2/menu/MenuItem.h"
#include "zib2/menu/MenuListener.h"
#include "zib2/menu/SaveMenu.h"

namespace {

// The table's record as the save code writes it; empty past 29 levels.
std::vector<uint8_t> saved(eLevelList& list) {
  theSaveGame.beginSave();
  if (!list.serialize(theSaveGame)) return {};
  theSaveGame.finishSave();
  return {theSaveGame.data(), theSaveGame.data() + theSaveGame.size()};
}

bool load(eLevelList& list, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) std::memcpy(theSaveGame.data(), bytes.data(), bytes.size());
  if (!theSaveGame.beginLoad(int32_t(bytes.size()))) return false;
  const bool ok = list.serialize(theSaveGame);
  theSaveGame.endLoad();
  return ok;
}

// Only a level of the table may follow a load, as its number (index + 1).
class LevelCommandsOnly : public eMenuListener {
 public:
  bool menuCallback(int32_t code) override {
    if (code < 1 || code > theGame.levelCount()) std::abort();
    return true;
  }
};

// What the load page does once the record loaded, on the table loaded into.
void followLoad(const eLevelList& list) {
  if (list.getPlayTimeMinutes() < 1) std::abort();
  const int32_t progress = eSaveMenuGroup::computeProgress(list);
  if (progress < 0 || progress > 100) std::abort();
  const eLevelList kept = theGame;
  theGame = list;
  static eMemoryCardTexts texts;
  static LevelCommandsOnly listener;
  static eMenuItem slots[eSaveMenuGroup::kSlots];
  eSaveMenuGroup page(texts, &listener, slots, false);
  page.finishLoad();
  theGame = kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger files are refused before the record is looked at.
  if (size > size_t(eSaveGame::kCapacity)) return 0;
  return fuzzOneInput([&] {
    const std::vector<uint8_t> bytes(data, data + size);
    for (int32_t levels : {0, 2, 29, 31}) {
      eLevelList list;
      for (int32_t i = 0; i < levels; ++i) list.parseOption(eString::format("+level:\"l%d\"", i + 1));
      list.reset();
      const std::vector<uint8_t> before = saved(list);
      if (!load(list, bytes)) {
        if (saved(list) != before) std::abort();
        continue;
      }
      followLoad(list);
      const std::vector<uint8_t> again = saved(list);
      if (levels > eLevelList::kMaxSavedLevels) {
        if (!again.empty()) std::abort();
        continue;
      }
      if (again.empty() || !load(list, again) || saved(list) != again) std::abort();
    }
  });
}
