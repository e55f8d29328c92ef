#pragma once
// The menu's main page (eMainMenu), root of the context the menu key opens in
// every level. Its new-game item (_newGameItem) sends no command of its own: it
// puts the page in check mode, lets the storage check run, and only then update
// tells the listener the check's result and, a frame later, the new-game
// command (_mcNewGameCommand), and closes the menu. While it waits the item
// column is hidden and the page cannot be left or moved through (back, stick
// and changeItem off in check mode); with no room for a save it asks the
// no-room question (page H); the formatting steps 2-5 ("formatting").
#include <cstdint>

#include "zib2/menu/BootMenu.h"

struct eMenuItem;

class eMainMenu : public eBootMenu {
 public:
  eMainMenu(const eMemoryCardTexts& texts, eMenuListener& listener) : eBootMenu(texts, &listener) {}

  // On the new-game item: check mode, the page entered again.
  int32_t enterItem(eMenuItemGroup*& page, eMenuListener* listener) override;
  void setDefaultItem() override;
  // Reports, the formatting steps, then the check while it is enabled.
  int32_t update(float dt) override;
  void enter() override;
  void draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) override;
  void changeItem(int32_t from, int32_t to) override;
  bool allowsBack() override { return !_inCheck; }
  bool isNavigable() override { return !_inCheck; }
  // In check mode skip saving ends the wait; format starts the formatting steps.
  void answer(int32_t flags) override;
  // In check mode: the no-room question in state 3, else the boot menu's.
  eMenuItemGroup* getQuestion() override;

  void buildQuestions(bool loading) override;
  void enterCheckMode() override;
  bool skipsItemDraw() override { return true; }

  eMenuItem* _newGameItem = nullptr;
  bool _checkEnabled = false;  // the check runs in update: while the hub is loaded
  bool _inCheck = false;
  bool _reported = false;  // the result was told in this check
  int32_t _mcNewGameCommand = 0;
  bool _ready = false;  // the question was answered, or formatting finished
  eMenuItemGroup _noRoomQuestion;
  int32_t _formatStep = 0;  // 0 idle; 2 to 5, one a frame
};
