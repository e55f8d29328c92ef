#pragma once
// The save-storage check as a menu page (eBootMenu): asks the save storage
// (_storage, an eSaveStorage, &theMC unless a test puts its own) whether a game
// can be saved (checkStorage, runCheck), keeps the outcome in _state (states
// 0-6) and _result (0x1234/0x1235), and offers question pages A-G
// (buildQuestions, empty texts) when the storage cannot be used; its answers in
// preUpdate: retry, skip closes. It shows the application's eMemoryCardTexts.
// Base of the main menu and of the load and save pages. The application also
// holds one plain boot menu that is never filled or shown: the no-pad page runs
// its check.
//
// On this system the storage is always usable (status 2, the largest free
// space), so every check ends in state 0 with kStorageUsable; the other states
// and their questions are reached only with a storage of a test's.
#include <cstdint>

#include "core/io/MemoryCard.h"
#include "zib2/game/MemoryCardTexts.h"
#include "zib2/menu/TextMenu.h"

// The start of every entry name of a save slot, from its number 0 to 5: the
// underscore ends the number, so slot 1 never takes "ZIB2SG10_..." or
// "ZIB2SG1234_...".
constexpr const char* kSlotEntryFormat = "ZIB2SG%d_";
// Whether a save folder's name is an entry of a slot 0-5: a whole title a
// save writes (eSaveMenuGroup::isSlotTitle, case ignored). The listings count
// only these, so that files of other programs named like a slot's entries
// ("ZIB2SG1_backup10") never take the place of a slot's.
bool isSlotEntryName(const char* name);

class eBootMenu : public eTextMenu {
 public:
  // Outcomes of the last check, _state.
  enum : int32_t {
    kUsable = 0,
    kShortOfRoom = 1,  // some saves, no room for another
    kNoStorage = 2,    // status 4
    kNoRoom = 3,       // no save and no room for the save area
    kStatus3 = 4,
    kStatus5 = 5,
    kNotChecked = 6,
  };
  // _result: none, the storage usable, an item entered while a storage
  // question was pending.
  static constexpr int32_t kStorageUsable = 0x1234;
  static constexpr int32_t kEnteredWhileAsking = 0x1235;
  // Answer flags of the storage questions.
  static constexpr int32_t kNoAnswer = 0xfff00;
  static constexpr int32_t kFormat = 0x800;
  static constexpr int32_t kSkipLoading = 0x1000;
  static constexpr int32_t kSkipSaving = 0x2000;
  static constexpr int32_t kRetry = 0x4000;
  // The question pages, filled by buildQuestions.
  enum : int32_t { kPageA, kPageB, kPageC, kPageD, kPageE, kPageF, kPageG, kQuestionPages };

  // The texts are the application's, translated once at its initialisation;
  // the listener is told the main menu's results (none on the boot menu).
  explicit eBootMenu(const eMemoryCardTexts& texts, eMenuListener* listener = nullptr)
      : _menuCb(listener), _texts(texts) {}

  // In states 2, 3 and 4 of a page that checks space: stays, kEnteredWhileAsking.
  int32_t enterItem(eMenuItemGroup*& page, eMenuListener* listener) override;
  // Keeps the current item.
  void setDefaultItem() override;
  // The check, entering check mode when its state changed; 1 (close) in states 0, 1 and 6.
  int32_t update(float dt) override;
  // A retry re-enters check mode; a skip closes the menu (1).
  int32_t preUpdate(float dt) override;
  void enter() override;
  // Nothing in states 2 to 5; an empty message when skipsItemDraw; else the column.
  void draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) override;
  void changeItem(int32_t, int32_t) override {}
  bool allowsBack() override { return false; }
  void answer(int32_t flags) override { _answer = flags; }
  // Page C in states 2 and 4, page D in state 3 when space is checked.
  eMenuItemGroup* getQuestion() override;

  // Not called: the pages have no title.
  virtual eWString getTitleText() { return {}; }
  // Fills pages A to G; loading picks the skip answer (kSkipLoading, else kSkipSaving).
  virtual void buildQuestions(bool loading);
  virtual eWString getNoRoomText() { return _texts.noRoom; }
  virtual void enterCheckMode();
  virtual bool skipsItemDraw() { return false; }
  // Asks the storage (the argument goes to getStatus) and sets _state and
  // _result; whether saving is possible.
  virtual bool checkStorage(uint8_t arg);

  int32_t getResult() const { return _result; }
  eMenuListener* getMenuCb() const { return _menuCb; }
  // The check; with notify, check mode is entered again when _state changed.
  void runCheck(bool notify);

  int32_t _state = kNotChecked;
  int32_t _result = 0;
  bool _checkSpace = true;  // also free space and save entries; the load page clears it
  int32_t _answer = kNoAnswer;
  eMenuItemGroup _questions[kQuestionPages];
  eMenuListener* _menuCb;
  const eMemoryCardTexts& _texts;
  eSaveStorage* _storage = &theMC;  // a test's storage in its place
};
