/*
 * Prints the card's two fixed sizes in bytes and whole kilobytes, then fills each card text from
 * the language table, one convert call per field.
 */
#include "zib2/game/MemoryCardTexts.h"

#include <cstdio>

#include "core/Lang.h"

void loadMemoryCardTexts(const eLang& lang, eMemoryCardTexts& texts) {
  // Integer division, so 138240 / 1024 prints 135.
  std::printf("MC_SAVE_SIZE  : %ib %ikb\n", kMemoryCardSaveSize, kMemoryCardSaveSize / 1024);
  std::printf("MC_FREE_SPACE : %ib %ikb\n", kMemoryCardFreeSpace, kMemoryCardFreeSpace / 1024);
  texts.emptySlot = lang.convert("empty_slot");
  texts.loadFailed = lang.convert("pc_load_failed");
  texts.saveFailed = lang.convert("pc_save_failed");
  texts.checking = lang.convert("card_checking");
  texts.formatting = lang.convert("formatting");
  texts.noRoom = lang.convert("boot_no_room");
  texts.saveSucceeded = lang.convert("save_succes");
  texts.autoSlot = lang.convert("auto_save_slot");
}
