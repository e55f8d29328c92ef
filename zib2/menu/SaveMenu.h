#pragma once
// The load and save pages (eSaveMenuGroup: states IDLE to FAILED, the shared
// slot tables slotNames/slotSizes, the overwrite and load questions, answers
// 0x1236-0x1238). The pages present the save storage as six slots whose
// entry names carry a summary of the save (the slot title) and whose entries
// hold the save record itself. saveGame: progress percentage, slot title
// limited to its fields, options into persistent floats 20-25 (vibration,
// stereo, the two master volumes, the screen offsets), the record through
// theSaveGame into the slot's entry (replaceEntries: the new entry whole before
// the older goes); slot 0 is the game's own save, written on leaving a level
// other than level 1, and also goes to the one save file that marks a saved
// game. A slot lists and loads the newest entry named for its number
// ("ZIB2SG<n>_", kSlotEntryFormat) whose bytes are a whole save; newer ones
// that are not are kept aside. settleSaves, at start, removes the temporary
// files of stopped saves and makes slot 0's entry again from the save file
// when they differ, so slot 0's line is always what its load gives.
// loadGame: slot 0 reads the save file, another slot its newest whole entry;
// record checked, body read, options applied, last level + 1 to the listener
// (a last level outside the table has loaded as none, so no command). The
// application holds _loadMenu and _saveMenu: the pause menu's save game opens
// the save page (reached outside the hub), the main page's load game opens the
// load page; commands 785, 4662, 4663 go to setAnswer. The save page shows
// slot 0 as the automatic save, not to be chosen. The panel of a slot's
// counters is not drawn yet.
#include <cstdint>
#include <string_view>

#include "zib2/menu/BootMenu.h"

struct eMenuItem;
class eLevelList;
class eSaveGame;

class eSaveMenuGroup : public eBootMenu {
 public:
  // Page states.
  enum : int32_t {
    IDLE = 0,
    LISTING = 1,
    LOW_ROOM = 2,
    CHOOSE = 3,
    ASK = 4,
    EXEC = 5,
    EXEC_WAIT1 = 6,
    EXEC_WAIT2 = 7,
    EXEC_RUN = 8,
    FORMAT_ASK = 9,
    FORMAT1 = 10,
    FORMAT2 = 11,
    FORMAT3 = 12,
    FORMAT4 = 13,
    MESSAGE = 14,
    FAILED = 16,
  };
  // Answer codes of setAnswer; the application sends them as commands.
  static constexpr int32_t kAskYes = 0x1236;
  static constexpr int32_t kAskNo = 0x1237;
  static constexpr int32_t kAskNone = 0x1238;

  static constexpr int32_t kSlots = 6;
  static constexpr int32_t kSlotNameSize = 34;  // 33 characters and the terminator
  static constexpr int32_t kTitleValues = 7;
  static constexpr int32_t kMinFreeSpace = 4096;
  static constexpr float kSlotScale = 0.69f;
  static constexpr float kMessageTicks = 30;

  // Slot tables shared by both pages: the upper-cased entry name of each
  // slot (empty when the slot holds no save) and its size.
  static char slotNames[kSlots][kSlotNameSize];
  static int32_t slotSizes[kSlots];

  // slotItems points at the six slot items, in slot order.
  eSaveMenuGroup(const eMemoryCardTexts& texts, eMenuListener* listener, eMenuItem* slotItems, bool isSave);

  // Select: by the page state, after the storage check; a storage that
  // cannot be used leaves for the page cancel leads to.
  int32_t enterItem(eMenuItemGroup*& page, eMenuListener* listener) override;
  void setDefaultItem() override;
  // The storage check, the slot list when it must be read again, then one
  // step of the page state; 1 closes the menu.
  int32_t update(float dt) override;
  void enter() override;
  void leave() override;
  void endAskMode() override;
  // The message of the state, else the boot menu's drawing. The panel of a
  // slot's counters needs the HUD's icons and is not drawn yet.
  void draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) override;
  bool isIdle() override { return _state == IDLE || _state == CHOOSE; }
  bool isSelectPressed() override;
  bool allowsBack() override { return true; }
  bool isNavigable() override;
  bool holdsFocus() override { return false; }
  // Yes or no to the overwrite or load question.
  void answer(int32_t flags) override;
  eMenuItemGroup* getQuestion() override;
  eWString getTitleText() override { return {}; }
  // The storage questions for this page's kind, then its own four.
  void buildQuestions(bool loading) override;
  eWString getNoRoomText() override { return {}; }
  // In FAILED only asks for a check once the message is left.
  void enterCheckMode() override;
  // The slot table on standard output: "BGN dumpSlots.", a line
  // "slot#N: <name> SIZE bytes" a slot, "END dumpSlots.".
  static void dumpSlots();

  // The slot's line from its name when parse is set and the name parses,
  // otherwise the empty-slot text with the name cleared; slot 0's line
  // behind the automatic-save mark, and never enabled on the save page. The
  // item's new enabled flag.
  virtual bool updateSlot(int32_t slot, bool parse);
  // Reads and checks the slot's save into the progress (slot 0: the save
  // file; others: the slot's newest entry); on success the stored options
  // take effect and the listener receives the last level's number.
  virtual bool loadGame(int32_t slot);
  // Stores the options, commits the session and writes the progress (slot 0
  // also as the save file) into the slot's entry; the slot's name becomes the
  // title only when the save was written, a failed one keeps the older entry.
  virtual bool saveGame(int32_t slot);
  // The slot's save into the record's buffer: its size, 0 when there is none.
  int32_t readSlot(int32_t slot);
  // Of the listed entries named for the slot (a title of its number), the
  // newest whose bytes are a whole save, read into the record's buffer with
  // its size; each newer one that is not is kept aside. -1 when none is.
  int32_t findSlotEntry(int32_t slot, eSaveGame& record, int32_t* size);
  // At start: the temporary files of stopped saves removed (those of slot
  // titles only, other names stay), and slot 0's entry made again from a
  // whole save file that it does not match (its title from the file's
  // progress; theGame is put back as it was).
  void settleSaves();
  // True when the storage lists an entry of any slot.
  bool anySaved();

  void setAnswer(int32_t code);
  // FAILED for the failure texts (and an empty one), else MESSAGE; a waiting
  // message stays until select, another 30 ticks.
  void showMessage(const eWString& text, bool waits);
  void finishLoad();
  // Persistent floats 20 (vibration), 21 (stereo), 22 and 23 (master SFX and
  // music volume), 24 and 25 (screen offsets).
  void applyOptions();
  void storeOptions();
  // Lists the storage's save entries, then listSlots and the default item.
  void readSlotList();
  // The slot names and sizes from the listed entries, and the slot lines;
  // then CHOOSE, or LOW_ROOM on a save page short of room.
  void listSlots();

  // The slot title of theGame's progress.
  static void slotTitle(int32_t slot, char (&title)[kSlotNameSize]);
  // The progress percentage of a save, 0 to 100, logged term by term.
  static int32_t computeProgress(const eLevelList& list);
  // "ZIB2SG%d_%02d_%03d_%04d_%03d_%03d_%05d" of slot, last level (99 when
  // negative), progress, medals, crystals, stars, minutes, each value
  // limited to its field so the title always fits a slot name.
  static void formatSlotTitle(char (&title)[kSlotNameSize], const int32_t (&values)[kTitleValues]);
  // The seven numbers of a title; false unless all seven are read.
  static bool parseSlotTitle(const char* title, int32_t (&values)[kTitleValues]);
  // True when the name is a title formatSlotTitle writes for a slot from 0
  // to kSlots - 1 (ASCII case ignored): the entry names the game writes.
  static bool isSlotTitle(std::string_view name);
  // The percentage, held to 0-100, and the level's title between apostrophes.
  static eWString slotLine(int32_t progress, int32_t levelIndex);

  int32_t _state = IDLE;
  eMenuItem* _slotItems;
  int32_t _isSave;
  int32_t _slot = 0;
  float _messageTimer = 0;
  eWString _message;
  bool _wasReplaced = true;
  bool _asking = false;
  bool _saved = false;
  bool _recheck = false;
  eMenuItemGroup _overwriteQuestion;
  eMenuItemGroup _loadQuestion;
  eMenuItemGroup _loadFailedQuestion;  // never shown: a failed load goes to FAILED
  eMenuItemGroup _spareQuestion;
};
