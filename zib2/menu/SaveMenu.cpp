#include "zib2/menu/SaveMenu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/AudioServices.h"
#include "app/SaveGame.h"
#include "app/Vibrate.h"
#include "audio/MusicManager.h"
#include "core/Lang.h"
#include "platform/ascii.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"
#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuItem.h"
#include "zib2/menu/MenuListener.h"
#include "zib2/menu/Question.h"
#include "zib2/menu/ScreenCalibration.h"

namespace {

constexpr const char* kSlotPrefix = "ZIB2SG";
constexpr const char* kTitleFormat = "ZIB2SG%d_%02d_%03d_%04d_%03d_%03d_%05d";
// The same fields read back, each at most as wide as a title may write it
// (nine digits for the slot), so that a name from the save folder never
// reads a number beyond the int range.
constexpr const char* kTitleScan = "ZIB2SG%9d_%2d_%3d_%4d_%3d_%3d_%5d";
// A save's bytes checked or kept while another is in theSaveGame (main thread
// only).
eSaveGame scratchRecord;

// True when the first n bytes of the record's buffer are a whole save: its
// header, size and checksum.
bool isWhole(eSaveGame& record, int32_t n) {
  const bool whole = n > 0 && n <= eSaveGame::kCapacity && record.beginLoad(n);
  record.endLoad();
  return whole;
}

constexpr const char* kDashes = "-------------------------------";

// Persistent floats of the options.
constexpr int32_t kVibrationFloat = 20;
constexpr int32_t kStereoFloat = 21;
constexpr int32_t kSfxVolumeFloat = 22;
constexpr int32_t kMusicVolumeFloat = 23;
constexpr int32_t kScreenOffsetXFloat = 24;
constexpr int32_t kScreenOffsetYFloat = 25;
constexpr int32_t kBonusFloat = 9;

constexpr const char* kDeprecatedAsk = "calling depreacateed eSaveMenuGroup::endAskMode";

// An offset from the save, truncated; a value no offset has (a damaged
// record) gives 0 rather than an undefined conversion.
int32_t offsetOf(float stored) {
  return std::isfinite(stored) && std::fabs(stored) < 2147483520.0f ? int32_t(stored) : 0;
}

// The storage states in which the storage questions are asked.
bool storageAsks(int32_t state) { return state >= eBootMenu::kNoStorage && state <= eBootMenu::kStatus5; }

// Each title value's field: beyond it the title would overrun a slot name.
constexpr int32_t kTitleLimits[eSaveMenuGroup::kTitleValues] = {9, 99, 999, 9999, 999, 999, 99999};

}  // namespace

char eSaveMenuGroup::slotNames[kSlots][kSlotNameSize] = {};
int32_t eSaveMenuGroup::slotSizes[kSlots] = {};

eSaveMenuGroup::eSaveMenuGroup(const eMemoryCardTexts& texts, eMenuListener* listener, eMenuItem* slotItems,
                               bool isSave)
    : eBootMenu(texts, listener), _slotItems(slotItems), _isSave(isSave ? 1 : 0) {
  if (!isSave) _checkSpace = false;
}

void eSaveMenuGroup::setAnswer(int32_t code) {
  std::printf("%s", _isSave ? "saveMenu." : "loadMenu.");
  if (code == kAskYes) {
    std::printf("setAnswer( MC_ASK_YES );\n");
  } else if (code == kAskNo) {
    std::printf("setAnswer( MC_ASK_NO );\n");
  } else if (code == kAskNone) {
    std::printf("setAnswer( MC_ASK_NONE );\n");
  } else {
    std::printf("setAnswer( %d );\n", code);
  }
  if (_state != ASK) return;
  if (code == kAskYes) {
    _state = EXEC;
    std::printf("going EXEC path\n");
  } else {
    _state = CHOOSE;
    std::printf("going CHOOSE path\n");
  }
}

void eSaveMenuGroup::showMessage(const eWString& text, bool waits) {
  _message = text;
  const bool failed = text == _texts.saveFailed || text.isEmpty() || text == _texts.loadFailed;
  _state = failed ? FAILED : MESSAGE;
  _messageTimer = waits ? -1.0f : kMessageTicks;
}

void eSaveMenuGroup::formatSlotTitle(char (&title)[kSlotNameSize], const int32_t (&values)[kTitleValues]) {
  int32_t v[kTitleValues];
  for (int32_t i = 0; i < kTitleValues; ++i) v[i] = std::clamp(values[i], 0, kTitleLimits[i]);
  std::snprintf(title, sizeof title, kTitleFormat, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

bool eSaveMenuGroup::parseSlotTitle(const char* title, int32_t (&values)[kTitleValues]) {
  int32_t v[kTitleValues];
  if (std::sscanf(title, kTitleScan, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != kTitleValues)
    return false;
  std::copy(std::begin(v), std::end(v), values);
  return true;
}

bool eSaveMenuGroup::isSlotTitle(std::string_view name) {
  char title[kSlotNameSize], own[kSlotNameSize];
  if (name.size() >= sizeof title) return false;
  std::transform(name.begin(), name.end(), title, upperAscii);
  title[name.size()] = 0;
  // The numbers written back as a save writes them: signs, spaces, missing
  // zeros and values past a field's limit all come out different.
  int32_t values[kTitleValues];
  if (!parseSlotTitle(title, values) || values[0] >= kSlots) return false;
  formatSlotTitle(own, values);
  return std::strcmp(own, title) == 0;
}

eWString eSaveMenuGroup::slotLine(int32_t progress, int32_t levelIndex) {
  // A title edited by hand may carry any number in its progress field.
  eWString line = eWString::format("%3i%%  '", std::clamp(progress, 0, 100));
  if (levelIndex >= 0 && levelIndex < theGame.levelCount()) {
    line += theGame.level(levelIndex)->_title;
  } else {
    line += u"unknown";
  }
  line += u'\'';
  return line;
}

bool eSaveMenuGroup::updateSlot(int32_t slot, bool parse) {
  eMenuItem& item = _slotItems[slot];
  bool enabled = true;
  int32_t values[kTitleValues];
  bool parsed = false;
  if (parse) {
    std::printf("updateSlot( %d ): %s\n", slot, slotNames[slot]);
    parsed = parseSlotTitle(slotNames[slot], values);
    if (parsed) item._text = slotLine(values[2], values[1]);
  }
  if (!parsed) {
    item._text = _texts.emptySlot;
    slotNames[slot][0] = 0;
    if (!_isSave || _storage->getFreeSpace() < kMinFreeSpace) enabled = false;
  }
  // The game writes slot 0 itself on leaving a level: marked so, and never
  // offered on the save page, so a player's save never lands there.
  if (slot == 0) {
    if (!_texts.autoSlot.isEmpty()) item._text = _texts.autoSlot + u"  " + item._text;
    if (_isSave) enabled = false;
  }
  item._enabled = enabled;
  item._scale = kSlotScale;
  return enabled;
}

void eSaveMenuGroup::readSlotList() {
  _state = LISTING;
  _storage->listEntries(kSlotPrefix, isSlotEntryName);
  mcSync();
  listSlots();
  setDefaultItem();
  _wasReplaced = false;
}

void eSaveMenuGroup::dumpSlots() {
  std::printf("BGN dumpSlots.\n");
  for (int32_t i = 0; i < kSlots; ++i) std::printf("slot#%i: <%30s> %i bytes\n", i, slotNames[i], slotSizes[i]);
  std::printf("END dumpSlots.\n");
  std::fflush(stdout);
}

int32_t eSaveMenuGroup::findSlotEntry(int32_t slot, eSaveGame& record, int32_t* size) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, kSlotEntryFormat, slot);
  const int32_t count = _storage->getEntryCount();
  std::vector<bool> setAside(size_t(std::max(count, 0)), false);
  for (;;) {
    int32_t newest = -1;
    for (int32_t i = 0; i < count; ++i) {
      // The name as the slot would show it, cut to a title: one whose title
      // does not parse is no slot's, so the list and the load agree.
      char title[kSlotNameSize];
      _storage->getEntryName(i, title, sizeof title);
      for (char* c = title; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
      int32_t values[kTitleValues];
      if (setAside[size_t(i)] || std::strncmp(title, prefix, std::strlen(prefix)) != 0 ||
          !parseSlotTitle(title, values))
        continue;
      if (newest < 0 || _storage->getEntryTime(i) > _storage->getEntryTime(newest)) newest = i;
    }
    if (newest < 0) return -1;
    char name[eMemoryCard::kNameSize];
    _storage->getEntryName(newest, name, sizeof name);
    const int32_t n = _storage->readEntry(name, record.data(), eSaveGame::kCapacity);
    if (isWhole(record, n)) {
      *size = n;
      return newest;
    }
    // A save cut short, or bytes that are no save: the slot's older save
    // shows, and this one is kept for a look rather than hiding it.
    _storage->setEntryAside(name, n > 0 ? "not a whole save" : "empty, unreadable or too large for a save");
    setAside[size_t(newest)] = true;
  }
}

void eSaveMenuGroup::listSlots() {
  std::printf("theMC.getFreeSpace() = %d\n", _storage->getFreeSpace());
  // Slot 0 is the save file's: without a whole one there it lists nothing,
  // as its load would find nothing.
  const bool saveFile = isWhole(scratchRecord, steamReadSaveGame(scratchRecord.data(), eSaveGame::kCapacity));
  for (int32_t i = 0; i < kSlots; ++i) {
    char entry[kSlotNameSize];
    int32_t size = 0;
    const int32_t e = (i == 0 && !saveFile) ? -1 : findSlotEntry(i, scratchRecord, &size);
    if (e < 0) {
      updateSlot(i, false);
      continue;
    }
    // A longer entry name is cut to the slot name's 33 characters.
    _storage->getEntryName(e, entry, sizeof entry);
    slotSizes[i] = size;
    std::printf("[size: %d]: \n", slotSizes[i]);
    for (int32_t k = 0; k < kSlotNameSize; ++k)
      slotNames[i][k] = char(std::toupper(static_cast<unsigned char>(entry[k])));
    updateSlot(i, true);
  }
  _state = (_isSave && eBootMenu::_state == kShortOfRoom) ? LOW_ROOM : CHOOSE;
}

// The values the option controls write: the vibration switch sets
// vibrationEnabled and takes it back when the options are entered, the sound
// mode is the music manager's, the screen page sets the offsets.
void eSaveMenuGroup::applyOptions() {
  vibrationEnabled = theGame.getPersistentFloat(kVibrationFloat) != 0;
  theMusicManager()->setStereo(theGame.getPersistentFloat(kStereoFloat) != 0);
  setMasterSFXVolume(theGame.getPersistentFloat(kSfxVolumeFloat));
  setMasterMusicVolume(theGame.getPersistentFloat(kMusicVolumeFloat));
  screenOffsetX = offsetOf(theGame.getPersistentFloat(kScreenOffsetXFloat));
  screenOffsetY = offsetOf(theGame.getPersistentFloat(kScreenOffsetYFloat));
}

void eSaveMenuGroup::storeOptions() {
  theGame.setPersistentFloat(kVibrationFloat, vibrationEnabled ? 1.0f : 0.0f);
  theGame.setPersistentFloat(kStereoFloat, theMusicManager()->isStereo() ? 1.0f : 0.0f);
  theGame.setPersistentFloat(kSfxVolumeFloat, getMasterSFXVolume());
  theGame.setPersistentFloat(kMusicVolumeFloat, getMasterMusicVolume());
  theGame.setPersistentFloat(kScreenOffsetXFloat, float(screenOffsetX));
  theGame.setPersistentFloat(kScreenOffsetYFloat, float(screenOffsetY));
}

void eSaveMenuGroup::finishLoad() {
  const int32_t last = theGame.getLastVisitedLevel();
  if (last >= 0 && _menuCb) _menuCb->menuCallback(last + 1);
  _state = IDLE;
}

int32_t eSaveMenuGroup::readSlot(int32_t slot) {
  // The game's own save is the progress file; the other slots hold theirs in
  // their entries.
  if (slot == 0) return steamReadSaveGame(theSaveGame.data(), eSaveGame::kCapacity);
  if (slot < 0 || slot >= kSlots) return 0;
  _storage->listEntries(kSlotPrefix, isSlotEntryName);
  int32_t size = 0;
  return findSlotEntry(slot, theSaveGame, &size) >= 0 ? size : 0;
}

bool eSaveMenuGroup::anySaved() {
  _storage->listEntries(kSlotPrefix, isSlotEntryName);
  for (int32_t i = 0; i < kSlots; ++i) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, kSlotEntryFormat, i);
    if (_storage->findEntry(prefix) >= 0) return true;
  }
  return false;
}

void eSaveMenuGroup::settleSaves() {
  _storage->removeLeftovers(isSlotTitle);
  // Slot 0 lists the save file: a stop between writing the file and slot 0's
  // entry left an entry of the older save, which is made again here.
  static eSaveGame file;
  const int32_t n = steamReadSaveGame(file.data(), eSaveGame::kCapacity);
  if (!isWhole(file, n)) return;
  _storage->listEntries(kSlotPrefix, isSlotEntryName);
  int32_t size = 0;
  const bool same = findSlotEntry(0, scratchRecord, &size) >= 0 && size == n &&
                    std::memcmp(scratchRecord.data(), file.data(), size_t(n)) == 0;
  if (same) return;
  // The title needs the save's progress: theGame takes it for the moment and
  // then gets its own back.
  eSaveGame& own = scratchRecord;
  own.beginSave();
  bool ok = theGame.serialize(own);
  own.finishSave();
  if (!ok) return;
  file.beginLoad(n);
  ok = theGame.serialize(file);
  file.endLoad();
  char title[kSlotNameSize];
  if (ok) slotTitle(0, title);
  own.beginLoad(own.size());
  theGame.serialize(own);
  own.endLoad();
  if (!ok) return;
  std::printf("Slot 0 is made again from the save file: %s\n", title);
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, kSlotEntryFormat, 0);
  _storage->replaceEntries(prefix, title, file.data(), n, isSlotEntryName);
}

bool eSaveMenuGroup::loadGame(int32_t slot) {
  std::printf("BGN: loadGame( %d )\n", slot);
  const int32_t n = readSlot(slot);
  bool ok = n > 0 && n <= eSaveGame::kCapacity;
  if (ok) {
    ok = theSaveGame.beginLoad(n);
    if (ok) ok = theGame.serialize(theSaveGame);
  }
  theSaveGame.endLoad();
  std::printf("END: loadGame( %d )\n", slot);
  if (!ok) {
    std::printf("The saved game could not be loaded.\n");
    showMessage(_texts.loadFailed, true);
    return false;
  }
  applyOptions();
  finishLoad();
  return true;
}

int32_t eSaveMenuGroup::computeProgress(const eLevelList& list) {
  const int32_t medals = list.getCounter(0);
  const int32_t crystals = list.getCounter(1);
  const int32_t bonus = list.getPersistentFloat(kBonusFloat) == 1.0f ? 1 : 0;
  const int32_t levels = list.levelCount();
  std::printf("%s\n     COMPUTE GAME PROGRESS     \n%s\n", kDashes, kDashes);
  int32_t accessible;
  if (levels <= 7) {
    accessible = list.countAccessibleLevels() - 2;
    std::printf("using deprecated bonus path - numLevels = %d\n", levels);
  } else {
    int32_t standard = 0;
    for (int32_t i = 2; i <= levels - 6; ++i) standard += list.level(i)->_accessible ? 1 : 0;
    const int32_t bonusLevels = std::clamp(crystals / 50, 0, 5);
    accessible = standard + bonusLevels;
    std::printf("  num accessible std levels = %d\n", standard);
    std::printf("               num cristals = %d\n", crystals);
    std::printf("num accessible bonus levels = %d\n", bonusLevels);
    std::printf("    total accessible levels = %d\n", accessible);
    std::printf("  total levels in game (-2) = %d\n", levels - 2);
  }
  const int32_t levelTerm = levels > 2 ? accessible * 45 / (levels - 2) : 0;
  const int32_t total = list.sumItems(0);
  std::printf("                     coins = %d / %d\n", medals, total);
  // Wide: cheated counters may be large.
  const int64_t medalTerm = total > 1 ? (int64_t(bonus) * 3000 + medals) * 45 / total : 0;
  const int32_t progress = int32_t(std::clamp<int64_t>(levelTerm + medalTerm + bonus * 10, 0, 100));
  std::printf("    level progress term = %d\n", levelTerm);
  std::printf("     coin progress term = %lld\n", static_cast<long long>(medalTerm));
  std::printf("   bosman progress term = %d\n", bonus * 10);
  std::printf("                        + -----\n");
  std::printf("                  total = %d\n", progress);
  std::printf("%s\n", kDashes);
  return progress;
}

void eSaveMenuGroup::slotTitle(int32_t slot, char (&title)[kSlotNameSize]) {
  const int32_t last = theGame.getLastVisitedLevel();
  const int32_t values[kTitleValues] = {slot,
                                        last < 0 ? 99 : last,
                                        computeProgress(theGame),
                                        theGame.getCounter(0),
                                        theGame.getCounter(1),
                                        theGame.getCounter(2),
                                        std::min(theGame.getPlayTimeMinutes(), 99999)};
  formatSlotTitle(title, values);
}

bool eSaveMenuGroup::saveGame(int32_t slot) {
  char title[kSlotNameSize];
  slotTitle(slot, title);
  std::printf("BGN: saveGame( %d / %s )\n", slot, title);
  storeOptions();
  theGame.commitSession();
  theSaveGame.beginSave();
  // Too many levels for the record: nothing is written.
  bool ok = theGame.serialize(theSaveGame);
  theSaveGame.finishSave();
  std::printf("END: saveGame( %d )\n", slot);
  // The game's own save is also the progress file; every slot's entry holds
  // its save, written whole before the slot's older entry goes.
  if (ok && slot == 0) ok = steamWriteSaveGame(theSaveGame.data(), theSaveGame.size());
  if (ok) {
    char prefix[kSlotNameSize];
    std::snprintf(prefix, sizeof prefix, kSlotEntryFormat, slot);
    ok = _storage->replaceEntries(prefix, title, theSaveGame.data(), theSaveGame.size(), isSlotEntryName);
  }
  if (!ok) std::printf("The game could not be saved.\n");
  theGame.printReport("save");
  // A failed save leaves the slot as it was listed.
  if (ok) {
    std::copy(std::begin(title), std::end(title), slotNames[slot]);
    slotSizes[slot] = theSaveGame.size();
  }
  return ok;
}

void eSaveMenuGroup::setDefaultItem() {
  eMenuItemGroup::setDefaultItem();
  std::printf("eSaveMenuGroup::setDefaultItem\n");
}

void eSaveMenuGroup::enter() {
  eBootMenu::enter();
  std::printf("----- eSaveMenuGroup::enter() -----: _state = %d, ASK = %d, IDLE = %d\n", _state, int32_t(ASK),
              int32_t(IDLE));
  enterCheckMode();
  _state = IDLE;
  _wasReplaced = true;
  _saved = false;
  _recheck = false;
}

void eSaveMenuGroup::leave() {
  if (_state == LISTING) _state = IDLE;
}

void eSaveMenuGroup::endAskMode() {
  if (_state == ASK) std::printf("%s\n", kDeprecatedAsk);
  _state = IDLE;
}

void eSaveMenuGroup::enterCheckMode() {
  std::printf("eSaveMenuGroup::enterCheckMode _state : %d\n", _state);
  if (_state == FAILED) {
    _recheck = true;
    return;
  }
  eBootMenu::enterCheckMode();
  _state = IDLE;
  _wasReplaced = true;
}

bool eSaveMenuGroup::isSelectPressed() { return _state != FORMAT_ASK && eMenuItemGroup::isSelectPressed(); }

bool eSaveMenuGroup::isNavigable() {
  if (storageAsks(eBootMenu::_state)) return false;
  return _state == IDLE || _state == CHOOSE || _state == ASK || _state == FORMAT_ASK;
}

void eSaveMenuGroup::answer(int32_t flags) {
  _answer = flags;
  if (_state != ASK || !_asking) return;
  const int32_t chosen = flags & question::kFlagBits;
  if (chosen != question::kYes && chosen != question::kNo) return;
  setAnswer(chosen == question::kYes ? kAskYes : kAskNo);
  setCurrentIndex(_slot + 1);
}

eMenuItemGroup* eSaveMenuGroup::getQuestion() {
  if (_state == FAILED) return nullptr;
  if (eMenuItemGroup* storage = eBootMenu::getQuestion()) return storage;
  if (_state == ASK) return _isSave ? &_overwriteQuestion : &_loadQuestion;
  if (_state == FORMAT_ASK) return &_questions[kPageE];
  return nullptr;
}

void eSaveMenuGroup::buildQuestions(bool) {
  eBootMenu::buildQuestions(!_isSave);
  constexpr int32_t kYesMask = question::kYes | question::kNoButton;
  constexpr int32_t kNoAnswerMask = question::kNo | question::kNoButton;
  buildQuestion(&_overwriteQuestion, this, theLang.convert("are_you_sure_to_overwrite"), question::kNo, kYesMask,
                kNoAnswerMask, kNoMask);
  buildQuestion(&_loadQuestion, this, theLang.convert("are_you_sure_to_load"), question::kNo, kYesMask,
                kNoAnswerMask, kNoMask);
  buildQuestion(&_loadFailedQuestion, this, _texts.loadFailed, kSkipLoading, kSkipLoading, kNoMask, kNoMask);
  buildQuestion(&_spareQuestion, this, eWString(), kSkipSaving, kSkipSaving, kNoMask, kNoMask);
}

int32_t eSaveMenuGroup::enterItem(eMenuItemGroup*& page, eMenuListener* listener) {
  std::printf("---------------enterItem----------\n");
  _menuCb = listener;
  const bool ok = checkStorage(0);
  if (eBootMenu::_state != kUsable && eBootMenu::_state != kShortOfRoom) enterCheckMode();
  if (!ok) {
    _wasReplaced = true;
    std::printf("X to continue.\n");
    if (_items.count > 0) page = _items[_items.count - 1]->_group;
    _state = IDLE;
    return kGoToPage;
  }
  switch (_state) {
    case FAILED:
      if (_recheck) {
        _state = IDLE;
        enterCheckMode();
        _recheck = false;
      } else {
        _state = CHOOSE;
      }
      break;
    case LOW_ROOM:
      _state = CHOOSE;
      break;
    case CHOOSE:
      _slot = _current - 1;
      if (_current == _items.count - 1) {
        _state = IDLE;
        return eBootMenu::enterItem(page, listener);
      }
      if (_slot < 0) {
        _state = IDLE;
        return 0;
      }
      if (slotNames[_slot][0]) {
        _state = ASK;
        _asking = true;
      } else if (!_isSave) {
        _state = EXEC;
      } else {
        _asking = false;
        _state = theMC.isFormatted() ? EXEC : FORMAT_ASK;
      }
      break;
    case ASK:
      if (eMenuItem* item = getCurrentItem()) setAnswer(item->_command);
      std::printf("%s\n", kDeprecatedAsk);
      setCurrentIndex(_slot + 1);
      break;
    default:
      break;
  }
  return kStayOnPage;
}

int32_t eSaveMenuGroup::update(float dt) {
  eMenuItemGroup::update(dt);
  const int32_t old = eBootMenu::_state;
  const bool ok = checkStorage(0);
  // A successful save may leave the storage short of room: no new check for that.
  if (eBootMenu::_state != old && !(_saved && old == kUsable && eBootMenu::_state == kShortOfRoom)) {
    std::printf("enterCheckMode\n");
    if (_state == ASK) std::printf("%s\n", kDeprecatedAsk);
    enterCheckMode();
  }
  if (_state == FAILED) return 0;
  if (_recheck) {
    std::printf("enterCheckMode - after FAILED\n");
    _recheck = false;
    enterCheckMode();
  }
  if (!ok) {
    if (_state == ASK) {
      std::printf("%s\n", kDeprecatedAsk);
      enterCheckMode();
      _state = IDLE;
    } else if (_state == LOW_ROOM && eBootMenu::_state == kNoStorage) {
      showMessage(eWString(), false);
    }
    _wasReplaced = true;
    return 0;
  }
  if (_wasReplaced && !storageAsks(eBootMenu::_state)) {
    if (theMC.hasPendingDefferedOp()) {
      std::printf("_wasReplaced && isCardOK(): theMC.hasPendingDefferedOp()\n");
      return 0;
    }
    readSlotList();
  }
  switch (_state) {
    case LISTING:
      listSlots();
      break;
    case EXEC:
      _state = EXEC_WAIT1;
      _messageTimer = 0;
      break;
    case EXEC_WAIT1:
      _state = EXEC_WAIT2;
      break;
    case EXEC_WAIT2:
      _state = EXEC_RUN;
      break;
    case EXEC_RUN:
      if (!_isSave) {
        if (loadGame(_slot)) return 1;
      } else if (!theMC.isCardOK()) {
        showMessage(eWString(), false);
      } else {
        theMC.idle();
        if (saveGame(_slot)) {
          showMessage(_texts.saveSucceeded, false);
          _saved = true;
        } else {
          showMessage(_texts.saveFailed, true);
        }
        updateSlot(_slot, true);
      }
      break;
    case FORMAT_ASK:
      if (_answer == kFormat) {
        _answer = kNoAnswer;
        _state = FORMAT1;
      }
      break;
    case FORMAT1:
    case FORMAT2:
    case FORMAT3:
      ++_state;
      break;
    case FORMAT4:
      // This system's storage is always formatted and ready.
      _state = EXEC;
      break;
    case MESSAGE:
      if (_messageTimer >= 0) {
        _messageTimer -= dt;
        if (_messageTimer <= 0) {
          if (!_isSave || _saved) {
            _state = IDLE;
            return 1;
          }
          _state = CHOOSE;
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

void eSaveMenuGroup::draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) {
  if (_wasReplaced && !storageAsks(eBootMenu::_state) && theMC.hasPendingDefferedOp()) return;
  // Nothing to load from an empty slot: the load page moves to cancel.
  const eMenuItem* current = getCurrentItem();
  if (!_isSave && current && _current >= 1 && _current <= kSlots && current->_text == _texts.emptySlot)
    setCurrentIndex(_items.count - 1);
  eWString message;
  if (_state == MESSAGE || _state == FAILED) {
    message = _message;
  } else if (_state >= FORMAT1 && _state <= FORMAT4) {
    message = _texts.formatting;
  }
  if (!message.isEmpty()) {
    drawMessage(context, font, message);
  } else {
    eBootMenu::draw(context, font, pulse, clock, media);
  }
}
