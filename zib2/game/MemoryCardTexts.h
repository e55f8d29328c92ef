#pragma once
// The memory-card texts of the load and save pages, read once at start-up: the
// two fixed size lines and the eight texts. The card's sizes are fixed on this
// platform: one save of 4 kb on a card with 135 kb free.
#include <cstdint>

#include "core/lang/String.h"

class eLang;

inline constexpr int32_t kMemoryCardSaveSize = 4096;
inline constexpr int32_t kMemoryCardFreeSpace = 138240;

struct eMemoryCardTexts {
  eWString emptySlot;
  eWString loadFailed;
  eWString saveFailed;
  eWString checking;
  eWString formatting;
  eWString noRoom;
  eWString saveSucceeded;
  eWString autoSlot;  // the mark of slot 0, the game's own save
};

// Prints the two sizes ("MC_SAVE_SIZE  : 4096b 4kb", "MC_FREE_SPACE : 138240b
// 135kb") and translates the eight texts; a missing key is fatal.
void loadMemoryCardTexts(const eLang& lang, eMemoryCardTexts& texts);
