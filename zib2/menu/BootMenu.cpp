// The storage check, its answers and its question pages.
#include "zib2/menu/BootMenu.h"

#include <cstdio>
#include <iostream>

#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/Question.h"
#include "zib2/menu/SaveMenu.h"

namespace {

// A new save area needs 138240 bytes; one more save 4096.
constexpr int32_t kSaveAreaSize = kMemoryCardFreeSpace;
constexpr int32_t kSaveSize = kMemoryCardSaveSize;
constexpr int32_t kSaveSlots = 6;
constexpr int32_t kButton1 = 1, kButton2 = 2;

bool asksAboutStorage(int32_t state) {
  return state == eBootMenu::kNoStorage || state == eBootMenu::kNoRoom || state == eBootMenu::kStatus3;
}

}  // namespace

bool isSlotEntryName(const char* name) { return eSaveMenuGroup::isSlotTitle(name); }

int32_t eBootMenu::enterItem(eMenuItemGroup*& page, eMenuListener* listener) {
  // Only while a storage question can be pending (states 2, 3 and 4) and free space is checked
  // does entering an item stay on the page and record kEnteredWhileAsking instead of acting;
  // otherwise the text menu handles it.
  if (asksAboutStorage(_state) && _checkSpace) {
    std::cout << "eBootMenu::enterItem()" << std::endl;
    _result = kEnteredWhileAsking;
    return kStayOnPage;
  }
  return eTextMenu::enterItem(page, listener);
}

void eBootMenu::setDefaultItem() { std::cout << "eBootMenu::setDefaultItem" << std::endl; }

int32_t eBootMenu::update(float) {
  runCheck(true);
  // Closes (1) once the storage is usable or merely short of room, or while the state is still
  // kNotChecked because the storage answered status 1.
  return _state == kUsable || _state == kShortOfRoom || _state == kNotChecked ? 1 : 0;
}

int32_t eBootMenu::preUpdate(float) {
  // Each answer is reset to kNoAnswer after use, so a retry or skip acts once rather than on every
  // later frame.
  if (_answer == kRetry) {
    enterCheckMode();
    _answer = kNoAnswer;
    return 0;
  }
  if (_answer == kSkipLoading || _answer == kSkipSaving) {
    _answer = kNoAnswer;
    return 1;
  }
  return 0;
}

void eBootMenu::enter() {
  mcSync();
  _result = 0;
  std::cout << "eBootMenu::enter : _state: " << _state << std::endl;
}

void eBootMenu::draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) {
  // States 2 to 5 are the failed checks; the column is not drawn then.
  if (_state >= kNoStorage && _state <= kStatus5) return;
  if (skipsItemDraw()) {
    std::cout << "!!!!!! skiping eBootMenu::draw getResult() != 0" << std::endl;
    drawMessage(context, font, eWString());
    return;
  }
  eTextMenu::draw(context, font, pulse, clock, media);
}

eMenuItemGroup* eBootMenu::getQuestion() {
  if (_state == kNoStorage || _state == kStatus3) return &_questions[kPageC];
  if (_state == kNoRoom && _checkSpace) return &_questions[kPageD];
  return nullptr;
}

void eBootMenu::buildQuestions(bool loading) {
  const int32_t skip = loading ? kSkipLoading : kSkipSaving;
  const eWString none;  // no wording is kept for these questions
  struct Page {
    int32_t text, mask1, mask2, mask3;
  };
  // One row per page, A to G in order: the text flag, then three answer masks; rows that use skip
  // take kSkipLoading or kSkipSaving from the loading flag.
  const Page pages[kQuestionPages] = {
      {skip, skip | kButton1, kRetry, kNoMask},
      {skip, skip | kButton1, kRetry, kNoMask},
      {skip, skip, kNoMask, kNoMask},
      {kSkipSaving, kSkipSaving, kNoMask, kNoMask},
      {skip, kRetry, kFormat | kButton2, skip | kButton1},
      {kSkipSaving, kRetry | 3, kSkipSaving, kNoMask},
      {kSkipSaving, kRetry | 3, kSkipSaving, kNoMask},
  };
  for (int32_t i = 0; i < kQuestionPages; ++i)
    buildQuestion(&_questions[i], this, none, pages[i].text, pages[i].mask1, pages[i].mask2, pages[i].mask3);
}

void eBootMenu::enterCheckMode() { std::cout << "eBootMenu::enterCheckMode()" << std::endl; }

bool eBootMenu::checkStorage(uint8_t arg) {
  _result = 0;
  const int32_t status = _storage->getStatus(arg);
  if (status == 1) {
    // Unknown yet: the state stands.
  } else if (status == 4) {
    _state = kNoStorage;
  } else if (status == 5) {
    _state = kStatus5;
  } else if (status == 3) {
    _state = kStatus3;
  } else if (!_checkSpace) {
    _state = kUsable;
    _result = kStorageUsable;
  } else {
    const int32_t free = _storage->getFreeSpace();
    if (free >= kSaveAreaSize) {
      _state = kUsable;
      _result = kStorageUsable;
    } else {
      // The listing keeps only slot titles, so the count below ignores other programs' folders
      // named like a slot.
      _storage->listEntries("ZIB2SG", isSlotEntryName);
      mcSync();
      int32_t saves = 0;
      for (int32_t j = 0; j < kSaveSlots; ++j) {
        char name[16];
        std::snprintf(name, sizeof name, kSlotEntryFormat, j);
        if (_storage->findEntry(name) >= 0) ++saves;
      }
      if (saves == 0) {
        _state = kNoRoom;
      } else {
        // With less than a save area free, e.g. 5000 bytes and 2 saves gives kUsable (5000 >=
        // 4096); 1000 bytes and 3 saves gives kShortOfRoom; 1000 bytes with all 6 slots saved is
        // still kUsable, since a save can overwrite a slot.
        _state = free >= kSaveSize || saves == kSaveSlots ? kUsable : kShortOfRoom;
        _result = kStorageUsable;
      }
    }
  }
  if (_state == kNoStorage) return false;
  return _state == kUsable || _state == kShortOfRoom;
}

void eBootMenu::runCheck(bool notify) {
  const int32_t old = _state;
  checkStorage(0);
  // Compared with the old state, so update's check each frame enters check mode only when the
  // outcome changes.
  if (notify && _state != old) enterCheckMode();
}
